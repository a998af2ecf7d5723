// File transfer records: the checksum, splitting a block into records, the answers' bytes.
#include "FileRecord.h"

#include <gtest/gtest.h>

#include "FileSender.h"

namespace plcsim {
namespace {

using testing::Bytes;

TEST(FileRecord, ChecksumRotatesBothSumsAndAddsThem) {
    Bytes rising;  // 0x80, 0x81, ...: A + B runs past 32 bits and wraps
    for (uint8_t i = 0; i < 16; ++i) rising.push_back(static_cast<uint8_t>(0x80 + i));
    const struct {
        Bytes bytes;
        uint32_t ulChecksum;
    } kCases[] = {
        {{}, 0},
        {{1}, 0x80000002},  // A = 1 rotated right, B = 1 rotated left
        {{1, 2}, 0x40000001},
        {{0xFF, 0xFF}, 0x400002C1},
        {{'a', 'b', 'c'}, 0x2000029C},
        {rising, 0x0081EF7B},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(FileChecksum(c.bytes), c.ulChecksum) << ::testing::PrintToString(c.bytes);
    }
}

TEST(FileRecord, SplitReadsEveryKindAndTrustsOnlyTheBytesThere) {
    const Bytes data = {10, 20, 30};  // odd: one pad byte follows
    Bytes block = testing::HeaderRecord("PUMP.CFG", 3, 1700000000);
    const Bytes chunk = testing::DataRecord(1, 0, data);
    block.insert(block.end(), chunk.begin(), chunk.end());

    const auto records = SplitFileRecords(block);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);  // the data record's stated length runs past the block
    EXPECT_EQ((*records)[0].kind, 2u);
    EXPECT_EQ((*records)[0].name, "PUMP.CFG");
    EXPECT_EQ((*records)[0].size, 3u);
    EXPECT_EQ((*records)[0].modified, 1700000000u);
    EXPECT_EQ((*records)[1].value, 1u);
    EXPECT_EQ((*records)[1].checksum, FileChecksum(data));
    EXPECT_EQ(Bytes((*records)[1].data.begin(), (*records)[1].data.end()), data);

    const auto close = SplitFileRecords(testing::CloseRecord("ABCDEFGHIJKLMNOP", 7, 7));
    ASSERT_TRUE(close);
    EXPECT_EQ((*close)[0].name, "ABCDEFGHIJKLMNOP");  // 16 bytes, no NUL
    EXPECT_EQ((*close)[0].total, 7u);
}

TEST(FileRecord, SplitRefusesRecordsThatDoNotFit) {
    Bytes zeroLength = testing::AccessRecord();
    zeroLength[4] = 0;  // a reader stepping by it would never move
    Bytes shortHeader = testing::HeaderRecord("A", 1);
    shortHeader.resize(30);
    Bytes dataPastEnd = testing::DataRecord(1, 0, Bytes{1, 2, 3, 4});
    dataPastEnd[14] = 5;  // n = 5, four bytes there
    for (const Bytes& block : {zeroLength, shortHeader, dataPastEnd}) {
        EXPECT_FALSE(SplitFileRecords(block)) << ::testing::PrintToString(block);
    }
    EXPECT_EQ(SplitFileRecords(Bytes{0, 0, 0})->size(), 0u);  // padding only
}

TEST(FileRecord, AnswersAreOneLittleEndianRecordInABigEndianBlock) {
    EXPECT_EQ(FileHandshakeTelegram({1, 5, 9}, kFileGranted, 24),
              (Bytes{1, 5, 9, 0, 0, 0, 24, 0, 16, 0, 1, 0, 0, 0, 12, 0, 2, 0, 0, 0, 24, 0}));
    EXPECT_EQ(FileErrorTelegram({1, 5, 0}, kStageData),
              (Bytes{1, 5, 0, 0, 0, 0, 24, 0, 14, 0, 5, 0, 0, 0, 10, 0, 3, 0, 0, 0}));
}

}  // namespace
}  // namespace plcsim
