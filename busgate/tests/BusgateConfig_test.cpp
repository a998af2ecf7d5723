// The configuration record: file form, checks, cuts and the values derived from it.
#include "BusgateConfig.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "BusgateConfigFile.h"
#include "TempDir.h"

namespace {

class ConfigFile : public ::testing::Test {
protected:
    // Each test needs the temporary folder, so none runs without it.
    void SetUp() override { ASSERT_FALSE(dir_.empty()) << "no temporary folder"; }

    // The bytes are written raw, replacing any file already there, so a test can set up any file
    // length.
    void Write(const std::filesystem::path& file, const std::vector<uint8_t>& vecBytes) {
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(vecBytes.data()),
                   static_cast<std::streamsize>(vecBytes.size()));
    }

    TempDir tempDir_{"busgate_config_"};
    // dir_ is read from tempDir_, which works because tempDir_ is declared first and is therefore
    // built first.
    const std::filesystem::path dir_ = tempDir_.Path();
};

// The smallest record that CheckBusgateConfig accepts: an address from 1 to 127 and a board letter
// on one bus.
BusgateConfig Valid() {
    BusgateConfig config;
    config.OwnAddress = 2;
    config.BoardLetter[0] = 'A';
    return config;
}

TEST_F(ConfigFile, TenByteFileLeavesEveryLaterFieldZero) {
    // Traced as little-endian 16-bit fields: 2,0 is OwnAddress 2; 'A',0 are the board letters;
    // 0x10,0x27 is AckDelay 10000; 7,0 is AliveInterval 7; 0xFF,0xFF is TimeMaster[0] 0xFFFF.
    Write(dir_ / "Busgate.CFG", {2, 0, 'A', 0, 0x10, 0x27, 7, 0, 0xFF, 0xFF});
    BusgateConfig config;
    // The values set in advance are cleared by the read, so fields past the end of a short file
    // read as zero and do not keep old contents.
    config.ReceiveRingSize = 99;
    config.ServerPath[0] = 'x';
    ASSERT_TRUE(ReadBusgateConfigFile(dir_ / "Busgate.CFG", config));
    EXPECT_EQ(config.OwnAddress, 2);
    EXPECT_EQ(config.BoardLetter[0], 'A');
    EXPECT_EQ(config.AckDelay, 10000);
    EXPECT_EQ(config.AliveInterval, 7);
    EXPECT_EQ(config.TimeMaster[0], 0xFFFF);
    EXPECT_EQ(config.ReceiveRingSize, 0u);
    EXPECT_EQ(config.PlcCount, 0);
    EXPECT_EQ(config.ServerPath[0], 0);
    // AckDelay 10000 still passes the check, because that bound is applied by CutBusgateConfig and
    // not by CheckBusgateConfig.
    EXPECT_EQ(CheckBusgateConfig(config), 0);
}

TEST_F(ConfigFile, LongerFileIsReadUpToTheRecordOnly) {
    std::vector<uint8_t> vecBytes(400, 0);
    vecBytes[0] = 5;
    // Offset 224 is the first byte of ServerPath, and offset 288 lies just past the record, so the
    // 'z' must be ignored.
    vecBytes[224] = 'p';
    vecBytes[288] = 'z';
    Write(dir_ / "long.cfg", vecBytes);
    BusgateConfig config;
    ASSERT_TRUE(ReadBusgateConfigFile(dir_ / "long.cfg", config));
    EXPECT_EQ(config.OwnAddress, 5);
    EXPECT_STREQ(config.ServerPath, "p");
}

TEST_F(ConfigFile, WriteReplacesTheFileWholeAndReadsBack) {
    // A ten-byte file is already there, so the test shows that a write replaces it with a file of
    // full record size.
    Write(dir_ / "Busgate.CFG", std::vector<uint8_t>(10, 1));
    BusgateConfig config = Valid();
    config.TransmitRingSize = 0x01020304;
    std::strcpy(config.ServerPath, "/plant/project");
    // WriteBusgateConfigFile returns 0 on success and something else on failure.
    ASSERT_EQ(WriteBusgateConfigFile(dir_ / "Busgate.CFG", config), 0);
    EXPECT_EQ(std::filesystem::file_size(dir_ / "Busgate.CFG"), kBusgateConfigSize);
    BusgateConfig back;
    ASSERT_TRUE(ReadBusgateConfigFile(dir_ / "Busgate.CFG", back));
    EXPECT_EQ(back.TransmitRingSize, 0x01020304u);
    EXPECT_STREQ(back.ServerPath, "/plant/project");
    // Only the config file may remain in the folder, so no temporary file is left behind by the
    // write.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1) << "temporary left";
}

TEST_F(ConfigFile, MissingFileOrFolderFailsWithoutLeavingAnything) {
    BusgateConfig config;
    EXPECT_FALSE(ReadBusgateConfigFile(dir_ / "none.cfg", config));
    // A folder that does not exist makes the write fail.
    EXPECT_NE(WriteBusgateConfigFile(dir_ / "no" / "Busgate.CFG", Valid()), 0);
    ::chmod(dir_.c_str(), 0500);
    // Root ignores folder permissions, so the read-only check runs only for other users.
    if (::geteuid() != 0) {
        EXPECT_NE(WriteBusgateConfigFile(dir_ / "Busgate.CFG", Valid()), 0);
        // A failed write into the read-only folder must leave it empty.
        EXPECT_TRUE(std::filesystem::is_empty(dir_));
    }
    ::chmod(dir_.c_str(), 0700);
}

// The expected offsets place the 128 station addresses at 32 to 159, the 64 list entries at 160 to
// 223, and the 64 path bytes at 224 to 287.
TEST(BusgateConfig, EncodeDecodeKeepEveryFieldAtItsLittleEndianOffset) {
    BusgateConfig config;
    config.OwnAddress = 0x0102;
    config.BoardLetter[0] = 'B';
    config.BoardLetter[1] = 'A';
    config.AckDelay = 0x0304;
    config.AliveInterval = 0x0506;
    config.TimeMaster[0] = 0x0708;
    config.TimeMaster[1] = 0x090A;
    config.MaxRepeat = 0x0B0C;
    config.RepeatDelay = 0x0D0E;
    config.PartnerCount = 0x0F10;
    config.PlcCount = 0x1112;
    config.SapsPerPlc = 0x1314;
    config.Reserved[0] = 0x15;
    config.Reserved[1] = 0x16;
    config.ReceiveRingSize = 0x1718191A;
    config.TransmitRingSize = 0x1B1C1D1E;
    config.StationAddress[0] = 0x1F;
    config.StationAddress[127] = 0x20;
    config.StationList[0] = 0x21;
    config.StationList[63] = 0x22;
    // Every path byte is filled, with no terminator, so the encoding must copy the whole 64-byte
    // field.
    std::memset(config.ServerPath, 'q', sizeof(config.ServerPath));

    uint8_t ab[kBusgateConfigSize];
    EncodeBusgateConfig(config, ab);
    const std::vector<std::pair<size_t, uint8_t>> vecExpected = {
        {0, 0x02},   {1, 0x01},   {2, 'B'},    {3, 'A'},   {4, 0x04},  {6, 0x06},  {8, 0x08},
        {10, 0x0A},  {12, 0x0C},  {14, 0x0E},  {16, 0x10}, {18, 0x12}, {20, 0x14}, {21, 0x13},
        {22, 0x15},  {23, 0x16},  {24, 0x1A},  {27, 0x17}, {28, 0x1E}, {31, 0x1B}, {32, 0x1F},
        {159, 0x20}, {160, 0x21}, {223, 0x22}, {224, 'q'}, {287, 'q'},
    };
    for (const auto& [stOffset, ucByte] : vecExpected) EXPECT_EQ(ab[stOffset], ucByte) << stOffset;

    // Decoding and encoding again must give the same bytes.
    const BusgateConfig back = DecodeBusgateConfig(ab, sizeof(ab));
    uint8_t abAgain[kBusgateConfigSize];
    EncodeBusgateConfig(back, abAgain);
    EXPECT_EQ(std::memcmp(ab, abAgain, sizeof(ab)), 0);
}

TEST(BusgateConfig, ChecksGiveTheFatalMessageNumber) {
    struct Case {
        uint16_t usAddress;
        char chBus0, chBus1;
        int nFatal;
    };
    // Number 3 is for an address outside 1 to 127 and wins over a bad letter ({0, 'C'}). Number 32
    // is for a letter other than 'A', 'B' or 0, lowercase included, or for no letter on either
    // bus.
    const Case aCases[] = {
        {2, 'A', 0, 0}, {127, 0, 'B', 0}, {1, 'B', 'A', 0}, {0, 'A', 0, 3},    {128, 'A', 0, 3},
        {0, 'C', 0, 3}, {2, 'C', 0, 32},  {2, 'a', 0, 32},  {2, 'A', 'x', 32}, {2, 0, 0, 32},
    };
    for (const Case& c : aCases) {
        BusgateConfig config;
        config.OwnAddress = c.usAddress;
        config.BoardLetter[0] = c.chBus0;
        config.BoardLetter[1] = c.chBus1;
        EXPECT_EQ(CheckBusgateConfig(config), c.nFatal)
            << c.usAddress << " '" << c.chBus0 << "' '" << c.chBus1 << "'";
    }
}

TEST(BusgateConfig, CutsBoundRepeatDelayAndAckDelay) {
    const std::vector<std::pair<uint16_t, uint16_t>> vecRepeat = {
        {0, 10}, {3, 10}, {10, 10}, {250, 250}, {500, 500}, {900, 500}};
    for (const auto& [usIn, usOut] : vecRepeat) {
        BusgateConfig config;
        config.RepeatDelay = usIn;
        CutBusgateConfig(config);
        EXPECT_EQ(config.RepeatDelay, usOut) << usIn;
    }
    const std::vector<std::pair<uint16_t, uint16_t>> vecAck = {
        {0, 0}, {19, 19}, {5000, 5000}, {9000, 5000}, {65535, 5000}};
    for (const auto& [usIn, usOut] : vecAck) {
        BusgateConfig config;
        config.AckDelay = usIn;
        CutBusgateConfig(config);
        EXPECT_EQ(config.AckDelay, usOut) << usIn;
    }
}

TEST(BusgateConfig, DerivedTimersAndSaps) {
    BusgateConfig config = Valid();
    config.AliveInterval = 2;
    config.PlcCount = 3;
    config.SapsPerPlc = 2;
    const AliveTimers timers = DeriveAliveTimers(config);
    // With AliveInterval 2, the delay is 2 * 1000 = 2000, the station timeout is 3 * 2000 = 6000
    // and the counter is 2000 + 10 = 2010.
    EXPECT_EQ(timers.ulAliveDelayMs, 2000u);
    EXPECT_EQ(timers.lStationTimeoutMs, 6000);
    EXPECT_EQ(timers.ulAliveCounterMs, 2010u);
    // PlcCount * SapsPerPlc + OwnAddress + 4 = 3 * 2 + 2 + 4 = 12.
    EXPECT_EQ(PartnerSap(config), 3 * 2 + 2 + 4);

    config.AliveInterval = 65535;
    // 65535 * 3000 = 196605000, which must come out whole in the signed timeout.
    EXPECT_EQ(DeriveAliveTimers(config).lStationTimeoutMs, 65535 * 3000);
}

TEST(BusgateConfig, ServerStationListTakesTheLowestIndexOfEachListedAddress) {
    BusgateConfig config = Valid();
    config.StationAddress[3] = 6;
    config.StationAddress[7] = 5;
    config.StationAddress[9] = 5;
    config.StationAddress[127] = 8;
    config.PartnerCount = 1;
    config.PlcCount = 5;
    // Partner 6; PLCs 5, 99 (no index holds it), 5 again, 8 (only index 127), 0.
    const uint8_t aucList[] = {6, 5, 99, 5, 8, 0, 6};
    std::memcpy(config.StationList, aucList, sizeof(aucList));
    uint16_t ausStations[kServerStationListSize];
    ASSERT_EQ(BuildServerStationList(config, ausStations), 2u);
    // Address 5 maps to index 7 and not to index 9, the lowest index that holds it; in the
    // expected array 99 and the repeated 5 add no entries.
    EXPECT_EQ(ausStations[0], 3);
    EXPECT_EQ(ausStations[1], 7);
    EXPECT_EQ(ausStations[2], 127);
    EXPECT_EQ(ausStations[3], 0);
}

TEST(BusgateConfig, ServerStationListStaysInsideItsArrayForHugeCounts) {
    BusgateConfig config = Valid();
    for (uint8_t i = 0; i < 64; ++i) {
        config.StationAddress[i] = static_cast<uint8_t>(i + 1);
        config.StationList[i] = static_cast<uint8_t>(i + 1);
    }
    // The counts add to 80000, far past the 64 list entries, yet only the 64 entries may be read
    // and the result must not write past the array.
    config.PartnerCount = 40000;
    config.PlcCount = 40000;
    uint16_t ausStations[kServerStationListSize];
    ASSERT_EQ(BuildServerStationList(config, ausStations), 64u);
    // List entry 64 has address 64, which StationAddress holds at index 63.
    EXPECT_EQ(ausStations[63], 63);
    EXPECT_EQ(ausStations[64], 127);
    EXPECT_EQ(ausStations[65], 0);
}

}  // namespace
