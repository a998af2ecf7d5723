// The link speed from a folder laid out like the kernel's interface list.
#include "packet/packet_adapter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "TempDir.h"

namespace {

// Each test gets its own "net" folder laid out like the kernel's interface list.
class PacketAdapterTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        std::filesystem::create_directories(dir_ / "net");
    }

    void AddInterface(const std::string& name, const char* pszSpeed) {
        std::filesystem::create_directories(dir_ / "net" / name);
        // A null speed leaves the interface folder without a speed file, as for an interface that
        // has no speed.
        if (pszSpeed != nullptr) std::ofstream(dir_ / "net" / name / "speed") << pszSpeed;
    }

    // nullopt both when the adapter does not open and when the query fails.
    std::optional<uint32_t> LinkSpeed(const char* pszName) {
        PacketAdapterPtr adapter(PacketOpenAdapter(pszName, dir_ / "net"));
        if (!adapter) return std::nullopt;
        std::array<uint8_t, 4> data{};
        if (!PacketRequest(adapter.get(), OID_GEN_LINK_SPEED, data)) return std::nullopt;
        uint32_t ulUnits = 0;
        std::memcpy(&ulUnits, data.data(), sizeof ulUnits);
        return ulUnits;
    }
};

TEST_F(PacketAdapterTest, SpeedInUnitsOf100BitsOrNothing) {
    struct Case {
        const char* pszName;
        const char* pszSpeed;  // null: no speed file
        std::optional<uint32_t> expected;
    };
    // "1000" gives 1000 times 10000 units. 800000 is above the largest speed that fits, 429496
    // Mbit/s, so it gives nothing.
    const Case cases[] = {
        {"eth0", "1000\n", 10000000u},
        {"eth1", "100", 1000000u},
        {"down0", "-1\n", std::nullopt},  // link down
        {"lo", nullptr, std::nullopt},    // no speed at all
        {"bad0", "fast\n", std::nullopt},
        {"huge0", "800000\n", std::nullopt},  // beyond the 32-bit answer
    };
    for (const Case& c : cases) AddInterface(c.pszName, c.pszSpeed);
    for (const Case& c : cases) EXPECT_EQ(LinkSpeed(c.pszName), c.expected) << c.pszName;
}

TEST_F(PacketAdapterTest, OnlyPlainExistingNamesOpen) {
    AddInterface("eth0", "1000");
    std::filesystem::create_directories(dir_ / "outside");
    std::ofstream(dir_ / "outside" / "speed") << "1000";
    // "eth0/" fails on its slash although eth0 exists. "../outside" leads to a real speed file, so
    // only the name check keeps it out.
    for (const char* pszName : {"", ".", "..", "../outside", "eth9", "eth0/"}) {
        PacketAdapterPtr adapter(PacketOpenAdapter(pszName, dir_ / "net"));
        EXPECT_EQ(adapter, nullptr) << pszName;
    }
    EXPECT_EQ(PacketOpenAdapter(nullptr, dir_ / "net"), nullptr);
}

TEST_F(PacketAdapterTest, UnknownQueriesAndWrongSizesFail) {
    AddInterface("eth0", "1000");
    PacketAdapterPtr adapter(PacketOpenAdapter("eth0", dir_ / "net"));
    ASSERT_NE(adapter, nullptr);
    std::array<uint8_t, 8> data{};
    // A query other than the link speed fails even with a buffer of the right size.
    EXPECT_FALSE(PacketRequest(adapter.get(), 0x00010106, std::span(data).first(4)));
    // The full 8-byte buffer is refused; the answer must be exactly 4 bytes.
    EXPECT_FALSE(PacketRequest(adapter.get(), OID_GEN_LINK_SPEED, data));
    EXPECT_FALSE(PacketRequest(nullptr, OID_GEN_LINK_SPEED, std::span(data).first(4)));
}

}  // namespace
