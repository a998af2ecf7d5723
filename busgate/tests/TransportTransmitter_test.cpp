// The transmitter on a private virtual bus: what a confirmation does to the telegram at the read
// position, by block type. Station 9 answers on the partner SAP; station 20 is absent.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "BusgateGlobals.h"
#include "FdlAccess.h"
#include "FdlRb.h"
#include "FdlTransport.h"
#include "TempDir.h"
#include "kr/KrGranularity.h"
#include "linkcore/linkcore.h"
#include "transport/StationMonitor.h"
#include "transport/Transmitter.h"
#include "transport/TransportRings.h"

namespace {

constexpr uint8_t kOwnAddress = 2;
constexpr uint8_t kPresent = 9;
constexpr uint8_t kAbsent = 20;
constexpr uint8_t kPartnerSap = 7;

class TransportTransmitter : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        KrGranularity::_AllocMem(16u << 20);
        s_tempDir.emplace("busgate_transmitter_");
        s_dir = s_tempDir->Path();
        ASSERT_FALSE(s_dir.empty()) << "no temporary folder";
        std::ofstream(s_dir / "linkcore.conf") << "/CP_L2_1:/FLC bus1 " << int{kOwnAddress} << "\n";
        ::setenv("FDLBUS_DIR", (s_dir / "bus").c_str(), 1);
        ::setenv("LINKCORE_CONF", (s_dir / "linkcore.conf").c_str(), 1);
        ::setenv("NEXA_DIR", s_dir.c_str(), 1);
        g_switches.bErrorWindow = true;
        s_nRemote = SCP_open(("fdl:bus1:" + std::to_string(kPresent)).c_str());
        ASSERT_GE(s_nRemote, 0);
        for (auto* pBuild : {&FdlBuildSapActivate, &FdlBuildAwaitIndication}) {
            fdl_rb rb;
            pBuild(rb._ab, kPartnerSap);
            ASSERT_EQ(SCP_send(s_nRemote, FDL_RB_SIZE, rb._ab), 0);
        }
        ASSERT_TRUE(OpenBusChannels(0, 'A'));
    }
    static void TearDownTestSuite() {
        SCP_close(s_nRemote);
        s_tempDir.reset();
    }

    void SetUp() override {
        g_config = BusgateConfig{};
        g_config.OwnAddress = kOwnAddress;
        g_config.PlcCount = 2;
        g_config.MaxRepeat = 3;  // as cut and incremented at start
        g_config.RepeatDelay = 10;
        g_config.StationList[0] = kPresent;
        g_config.StationList[1] = kAbsent;
        g_ucPartnerSap = kPartnerSap;
        g_ucDefaultSap = 3;
        ASSERT_TRUE(CreateTransmitRing(0, 8192));
        ClearSequenceCounters();
        InitStationMonitoring();
    }
    void TearDown() override { FreeRings(); }

    static void Queue(std::vector<uint8_t> telegram) {
        ASSERT_EQ(QueueTelegram(0, static_cast<uint16_t>(telegram.size()), telegram.data()), 0);
    }
    // The repeat byte of the telegram at the read position; -1 when the ring is empty.
    static int RepeatAtReadPosition() {
        const auto pRing = TransmitRing(0);
        if (pRing->Empty()) return -1;
        uint8_t aucHead[4];
        pRing->PeekBytes(kTransmitHeaderWords, aucHead, 4);
        return aucHead[3];
    }

    static inline std::optional<TempDir> s_tempDir;
    static inline std::filesystem::path s_dir;
    static inline int s_nRemote = -1;
};

std::vector<uint8_t> Alive(uint8_t ucStation) {
    return {ucStation, kOwnAddress, 0, 0, 0, 0, 2, 0, 6, 2, 1, 0};
}

TEST_F(TransportTransmitter, ConfirmedAliveTelegramMarksTheStationAnswered) {
    Queue(Alive(kPresent));
    EXPECT_TRUE(TransmitStep(0));
    EXPECT_EQ(RepeatAtReadPosition(), -1);
    EXPECT_EQ(StatListFlag(0), 2);
}

// An alive telegram that fails is queued again once and then dropped; the station's flag and
// state stay as they were.
TEST_F(TransportTransmitter, AliveTelegramThatFailsTwiceIsDropped) {
    Queue(Alive(kAbsent));
    EXPECT_TRUE(TransmitStep(0));
    EXPECT_EQ(RepeatAtReadPosition(), 1);
    EXPECT_TRUE(TransmitStep(0));
    EXPECT_EQ(RepeatAtReadPosition(), -1);
    EXPECT_EQ(StatListFlag(1), 1);
}

// Other telegrams stay at the read position, counting their repeats, until the limit drops them.
TEST_F(TransportTransmitter, ValueTelegramIsRepeatedUpToTheLimit) {
    Queue({kAbsent, kOwnAddress, 0, 0, 0, 0, 23, 0, 10, 6, 0, 1, 0, 0, 0, 1});
    for (int n = 1; n <= 4; ++n) {
        EXPECT_TRUE(TransmitStep(0));
        EXPECT_EQ(RepeatAtReadPosition(), n);
    }
    EXPECT_TRUE(TransmitStep(0));
    EXPECT_EQ(RepeatAtReadPosition(), -1);
}

TEST(TransportResultWord, LinkStatus) {
    EXPECT_EQ(LinkStatusResult(0), 0);
    EXPECT_EQ(LinkStatusResult(2), 0x502);
    EXPECT_EQ(LinkStatusResult(3), 0x503);
    EXPECT_EQ(LinkStatusResult(17), 0x311);
}

}  // namespace
