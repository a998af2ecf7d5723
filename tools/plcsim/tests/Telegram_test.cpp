// The bytes of the telegrams a station builds, and the checks on the ones it receives.
#include "Telegram.h"

#include <gtest/gtest.h>

#include "FdlRequest.h"

namespace plcsim {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr TelegramHead kHead{2, 5, 7};  // to the driver at 2 from station 5, sequence 7

TEST(Telegram, BuildsTheStationsTelegrams) {
    PlcObject object;
    object.number = 0x0102;
    object.status = 0x0304;
    object.value = 0x41400000;
    object.word = 0x0506;
    object.limits[1] = 0x01400000;  // limit 2 only: limit 1 goes as zeros

    struct Case {
        const char* pszName;
        Bytes telegram;
        Bytes expected;
    };
    const Case kCases[] = {
        {"value",
         ValueTelegram(kHead, 0x0102, 0x41400000, 0x0506),
         {2, 5, 7, 0, 0, 0, 5, 0, 12, 8, 1, 2, 0x41, 0x40, 0, 0, 5, 6}},
        {"status",
         StatusTelegram(kHead, 0x0102, 0x8001, 0xFFFFFFFE, 0),
         {2, 5, 7, 0, 0, 0, 4, 0, 14, 10, 1, 2, 0x80, 1, 0xFF, 0xFF, 0xFF, 0xFE, 0, 0}},
        {"alive", AliveTelegram(kHead, 1), {2, 5, 7, 0, 0, 0, 2, 0, 6, 2, 1, 0}},
        {"event", EventTelegram(kHead, 0x0102, 9), {2, 5, 7, 0, 0, 0, 15, 0, 8, 4, 1, 2, 0, 9}},
        {"time",
         TimeTelegram({128, 5, 0}, {24, 2, 29, 23, 59, 58}),
         {128, 5, 0, 0, 0, 0, 3, 0, 16, 12, 24, 2, 29, 23, 59, 58, 24, 2, 29, 23, 59, 58}},
        // clang-format off
        {"initial update",
         InitialUpdateTelegram(kHead, object),
         {2, 5, 7, 0, 0, 0, 17, 0, 36, 32,
          0, 32, 1, 2, 3, 4, 0x41, 0x40, 0, 0, 0, 0, 0, 0, 5, 6,  // L = 16 + 2 * 8
          0, 0, 0, 0, 0, 0, 0, 0,                                 // limit 1
          0, 0, 0, 0, 1, 0x40, 0, 0}},                            // limit 2
        // clang-format on
        {"string",
         StringTelegram(kHead, 0x0102, "ab"),
         {2, 5, 7, 0, 0, 0, 18, 0, 12, 8, 0, 8, 1, 2, 'a', 'b', 0, 0}},
    };
    for (const Case& c : kCases) EXPECT_EQ(c.telegram, c.expected) << c.pszName;
}

TEST(Telegram, SplitsBlocksOnlyWhenTheirLengthsFit) {
    const Bytes two = {5, 2, 0, 0, 0, 0, 1, 0, 8, 4, 5, 9, 0, 0, 3, 0, 4, 12};
    const auto blocks = SplitBlocks(two);
    ASSERT_TRUE(blocks);
    ASSERT_EQ(blocks->size(), 2u);
    EXPECT_EQ((*blocks)[0].type, kBlockAck);
    EXPECT_EQ(Bytes((*blocks)[0].records.begin(), (*blocks)[0].records.end()), (Bytes{5, 9, 0, 0}));
    EXPECT_EQ((*blocks)[1].type, kBlockTime);
    EXPECT_TRUE((*blocks)[1].records.empty());

    const Bytes kBad[] = {
        {5, 2, 0, 0, 0},                             // shorter than the header
        {5, 2, 0, 0, 0, 0, 1, 0},                    // a cut block header
        {5, 2, 0, 0, 0, 0, 1, 0, 9, 4, 5, 9, 0, 0},  // a block longer than the telegram
        {5, 2, 0, 0, 0, 0, 1, 0, 3, 4},              // a block shorter than its header
    };
    for (const Bytes& bad : kBad) EXPECT_FALSE(SplitBlocks(bad)) << bad.size();
}

TEST(Telegram, IndicationTelegramStaysInsideTheBlock) {
    const Bytes telegram = {5, 2, 0, 0, 0, 0, 2, 0, 6, 2, 2, 0};
    FdlBlock block = SendDataRequest(5, 3, telegram);
    FdlPut16(block.data(), FDL_RB_LENGTH, static_cast<uint16_t>(telegram.size() + 14));
    block[FDL_RB_RECEIVE_LENGTH] = static_cast<uint8_t>(telegram.size() + 2);
    const auto found = IndicationTelegram(block);
    ASSERT_TRUE(found);
    EXPECT_EQ(Bytes(found->begin(), found->end()), telegram);

    FdlPut16(block.data(), FDL_RB_LENGTH, 600);  // would point past the first data area
    EXPECT_FALSE(IndicationTelegram(block));
    block[FDL_RB_RECEIVE_LENGTH] = 1;
    EXPECT_FALSE(IndicationTelegram(block));
}

}  // namespace
}  // namespace plcsim
