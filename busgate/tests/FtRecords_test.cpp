// File-transfer records: the chunk checksum against known values, and the records as bytes.
#include "FtRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

TEST(FtChecksum, KnownValues) {
    const std::string strText = "transfer";
    Bytes vecPattern;
    for (int i = 0; i < 101; ++i) vecPattern.push_back(static_cast<uint8_t>(i * 37 + 11));
    const struct {
        Bytes data;
        uint32_t ulExpected;
    } kCases[] = {
        {{}, 0},
        {{1}, 0x80000002},  // A rotates the sum right, B the xor left
        {{1, 2}, 0x40000001},
        {Bytes(strText.begin(), strText.end()), 0x7c005e5c},
        {Bytes(208, 0xFF), 0xffa501a8},  // a full chunk: both sums wrap
        {vecPattern, 0xfe13675b},
    };
    for (const auto& c : kCases) EXPECT_EQ(FtChecksum(c.data), c.ulExpected) << c.data.size();
}

TEST(FtRecords, LittleEndianRecordsInABigEndianBlock) {
    const Bytes vecHandshake = FtHandshakeRecord(kFtAccessRequest, 3);
    EXPECT_EQ(vecHandshake, (Bytes{1, 0, 0, 0, 12, 0, 1, 0, 0, 0, 3, 0}));

    // Odd data are padded to even; the length word covers the padding, n does not.
    const Bytes vecData = FtDataRecord(2, 208, Bytes{0xAA, 0xBB, 0xCC});
    EXPECT_EQ(vecData,
              (Bytes{3,    0,    0,    0, 26, 0, 2,    0,    0, 0, 208, 0,
                     0,    0,    3,    0, 0,  0, 0xCE, 0x06, 0, 0,  // checksum of AA BB CC: 0x6ce
                     0xAA, 0xBB, 0xCC, 0}));
    const Bytes vecTelegram = FtTelegram(5, 2, 7, vecHandshake);
    EXPECT_EQ(Bytes(vecTelegram.begin(), vecTelegram.begin() + 10),
              (Bytes{5, 2, 7, 0, 0, 0, 24, 0, 16, 0}));

    // A full chunk still fits one send-data block.
    EXPECT_LE(FtTelegram(5, 2, 7, FtDataRecord(1, 0, Bytes(kFtChunkMax, 1))).size(), 246u);
}

TEST(FtRecords, ReadBackAndRefusedWhenShort) {
    FtFileInfo file = FtFileName("/var/data/a-rather-long-name.bin");
    EXPECT_EQ(std::string(file.achName, kFtNameSize), "a-rather-long-na");
    file.ulSize = 300;
    file.ulModified = 0x01020304;
    const Bytes vecClose = FtCloseRecord(file, 300, 300);
    ASSERT_EQ(vecClose.size(), kFtCloseLength);
    const auto close = FtReadRecord(vecClose);
    ASSERT_TRUE(close);
    EXPECT_EQ(close->ulKind, uint32_t{kFtClose});
    EXPECT_EQ(close->file.ulSize, 300u);
    EXPECT_EQ(close->file.ulModified, 0x01020304u);
    EXPECT_EQ(close->ulTotal, 300u);

    const Bytes vecData = FtDataRecord(1, 0, Bytes{9, 8, 7});
    const auto data = FtReadRecord(vecData);
    ASSERT_TRUE(data);
    EXPECT_EQ(Bytes(data->data.begin(), data->data.end()), (Bytes{9, 8, 7}));

    // A count of data bytes beyond the record, and records cut short, are not read.
    Bytes vecLying = vecData;
    vecLying[14] = 200;
    EXPECT_FALSE(FtReadRecord(vecLying));
    EXPECT_FALSE(FtReadRecord(Bytes(vecClose.begin(), vecClose.end() - 1)));
    EXPECT_FALSE(FtReadRecord(Bytes{1, 0, 0, 0, 10, 0, 1, 0, 0, 0}));
}

}  // namespace
