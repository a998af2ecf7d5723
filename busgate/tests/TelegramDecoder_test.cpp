// Received telegrams into object updates, against a private nexad.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <string>

#include "FdlProtocol.h"
#include "ProtocolCounters.h"
#include "ProtocolServer.h"
#include "ProtocolTestTelegrams.h"
#include "ProtocolTransportFake.h"

namespace {

// Hands the whole vector to the decoder as one telegram received on bus ucBus; the length is cut
// to 16 bits.
void Process(uint8_t ucBus, const Bytes& telegram) {
    ProcessTelegram(ucBus, telegram.data(), static_cast<uint16_t>(telegram.size()));
}

// Reinterprets the bits of the first tag/data pair as a float, ignoring any further pairs.
float FloatOf(const FVAL& fv) { return std::bit_cast<float>(fv.atfPairs[0].ulData); }

// Object, PLC value, word: a record of block type 5.
Bytes ValueRecord(uint16_t usObj, uint32_t ulValue, uint16_t usWord) {
    // Eight bytes, each field big-endian. As the checks below show, the PLC value's first byte
    // acts as a signed power of two and the rest as a fraction where 0x400000 is 0.5: 0x01400000
    // is 0.5 × 2 = 1.0, 0x02600000 is 0.75 × 4 = 3.0 and 0xFF600000 is 0.75 × 0.5 = 0.375.
    return {static_cast<uint8_t>(usObj >> 8),    static_cast<uint8_t>(usObj),
            static_cast<uint8_t>(ulValue >> 24), static_cast<uint8_t>(ulValue >> 16),
            static_cast<uint8_t>(ulValue >> 8),  static_cast<uint8_t>(ulValue),
            static_cast<uint8_t>(usWord >> 8),   static_cast<uint8_t>(usWord)};
}

// Initial-update record of length usLength for object 100: status 3, value 1.0, flags 1 2 3 4,
// word 0x55, then limit entries i = 1.. with delay words 0xA0i / 0x0Bi and value i as PLC number.
Bytes InitialUpdate(uint16_t usLength) {
    // Sixteen fixed bytes: length, object, status, PLC value 1.0, four flag bytes and the word.
    Bytes rec =
        Cat({Be16(usLength), Be16(100), Be16(3), {0x01, 0x40, 0, 0}, {1, 2, 3, 4}, Be16(0x55)});
    // Appends 8-byte limit entries while one more still fits in usLength. For 88 that gives (88 −
    // 16) / 8 = 9 entries; for 80 it gives 8.
    for (uint8_t i = 1; rec.size() + 8 <= usLength; ++i) {
        rec.insert(rec.end(), {0xA0, i, 0x0B, i, 0x02, 0x40, 0, 0});  // value 2.0
    }
    return rec;
}

using TelegramDecoder = ProtocolServer;

TEST_F(TelegramDecoder, ValueAndStatusBlocksUpdateObjectsInTelegramOrder) {
    Process(1, Telegram(5, {Block(5, ValueRecord(100, 0x01400000, 7)),
                            Block(4, Cat({Be16(100), Be16(3), {0x41, 0x40, 0, 0}, Be16(9)})),
                            Block(5, ValueRecord(101, 0xFF600000, 1))}));

    // Both records for object 100 count as updates. The status block comes later, so it sets the
    // value, status and word.
    const nexa::op::ObjectRow a = Object(100);
    EXPECT_EQ(a.updates, 2u);
    ASSERT_EQ(a.value.ulCount, 2u);
    EXPECT_EQ(a.value.atfPairs[0].ulTag, uint32_t{NEXA_TAG_FLOAT});
    // 0x41400000 read as a PLC float is 0.5 × 2^65.
    EXPECT_EQ(FloatOf(a.value), std::ldexp(0.5f, 65));
    EXPECT_EQ(a.value.atfPairs[1].ulTag, uint32_t{NEXA_TAG_LONG});
    // 1094713344 is 0x41400000, the raw PLC value of the status record, held as a second pair.
    EXPECT_EQ(a.value.atfPairs[1].ulData, 1094713344u);
    EXPECT_EQ(a.status, 3u);
    EXPECT_EQ(Detail(100).word, 9u);
    EXPECT_EQ(FloatOf(Object(101).value), 0.375f);
    ASSERT_EQ(Fake().vecHeard.size(), 1u);
    // One telegram gives one heard entry, for its bus and source, however many blocks it holds.
    EXPECT_EQ(Fake().vecHeard[0], std::make_pair(uint8_t{1}, uint8_t{5}));
}

TEST_F(TelegramDecoder, DroppedTelegramsCostOnlyThemselves) {
    // Only the difference is checked, because the fixture's reset does not touch this counter.
    const uint32_t cDropped = DroppedTelegrams();
    // A source of 64 or above is no PLC station: nothing of it is taken.
    Process(0, Telegram(64, {Block(5, ValueRecord(101, 0x01400000, 0))}));
    // The station-64 telegram is dropped before its source is recorded as heard.
    EXPECT_TRUE(Fake().vecHeard.empty());
    // Block type 25 ends the telegram where it stands.
    Process(0, Telegram(5, {Block(5, ValueRecord(100, 0x01400000, 0)), Block(25, {1, 2, 3, 4}),
                            Block(5, ValueRecord(101, 0x02400000, 0))}));
    // The telegram behind them is decoded as usual.
    Process(0, Telegram(6, {Block(5, ValueRecord(101, 0x03400000, 0))}));

    // Two drops: the station-64 telegram and the one ended by block type 25.
    EXPECT_EQ(DroppedTelegrams(), cDropped + 2);
    // The record ahead of block type 25 stays applied; only what follows it is lost.
    EXPECT_EQ(FloatOf(Object(100).value), 1.0f);
    // The 2.0 behind block type 25 never arrives, so the only update is the 4.0 from station 6.
    EXPECT_EQ(Object(101).updates, 1u);
    EXPECT_EQ(FloatOf(Object(101).value), 4.0f);
}

TEST_F(TelegramDecoder, InitialUpdateCarriesAtMostEightLimitEntries) {
    const uint32_t cDropped = DroppedTelegrams();
    testing::internal::CaptureStdout();
    Process(0, Telegram(5, {Block(17, InitialUpdate(88))}));
    Process(0, Telegram(5, {Block(17, InitialUpdate(80))}));
    const std::string strOut = testing::internal::GetCapturedStdout();

    // The refusal names offset 10, where the record starts after the 6-byte telegram header and
    // the 4-byte block header. The second line appears when the 80-byte update is set.
    EXPECT_EQ(strOut, "\n\r   !!! wrong tele (10)DoDrvSetInitialUpdate: Obj=100, sts=3\n");
    // Only the nine-entry record is dropped.
    EXPECT_EQ(DroppedTelegrams(), cDropped + 1);
    const nexa::op::ObjectDetail detail = Detail(100);
    ASSERT_TRUE(detail.hasInitial);
    const DOINITUPD& init = detail.initial;
    EXPECT_EQ(FloatOf(init.fvValue), 1.0f);
    EXPECT_EQ(init.tfStatus.ulTag, uint32_t{NEXA_TAG_STATUS});
    EXPECT_EQ(init.tfStatus.ulData, 3u);
    EXPECT_EQ(std::to_array(init.abFlags), (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(init.usWord, 0x55);
    // Eight entries, from the 80-byte record; the refused nine-entry record left nothing behind.
    ASSERT_EQ(init.usCount, 8);
    // Entry i + 1 was built from the value i + 1, which comes back as its limit number and as both
    // delays.
    for (uint16_t i = 0; i < 8; ++i) {
        EXPECT_EQ(init.aLimits[i].usLimit, i + 1);
        EXPECT_EQ(init.aLimits[i].usDelay1, i + 1);
        EXPECT_EQ(init.aLimits[i].usDelay2, i + 1);
        EXPECT_EQ(FloatOf(init.aLimits[i].fvValue), 2.0f);
    }
}

// Returns the first limit with that number and kind, or marks the test failed and returns null.
// Callers test the pointer, so a missing limit fails without a crash.
const DOLIMIT* FindLimit(const nexa::op::ObjectDetail& detail, uint16_t usLimit,
                         bool bDynamic = false) {
    for (const auto& entry : detail.limits) {
        if (entry.limit.usLimit == usLimit && entry.dynamic == bDynamic) return &entry.limit;
    }
    ADD_FAILURE() << "no limit " << usLimit;
    return nullptr;
}

TEST_F(TelegramDecoder, EveryKindOfRecordReachesTheServer) {
    // Kept so the check at the end can show that the status-only record leaves the value's pair
    // count unchanged.
    const FVAL fvStatusBefore = Object(103).value;
    // Block 16 records of kinds 1 (delays), 2 (limit) and 3 (parameters) for object 101.
    const Bytes kDelay = Cat({Be16(101), {1, 1, 60, 0x84}, {0x01, 0x40, 0, 0}, Be16(0)});
    const Bytes kLimit = Cat({Be16(101), {2, 2, 60, 0x84}, {0x01, 0x40, 0, 0}, Be16(0)});
    const Bytes kParams = Cat({Be16(101), {3, 3, 10, 20}, {0x02, 0x40, 0, 0}, Be16(0)});
    // Every record kind sits in one telegram, so a single pass must decode each block in turn.
    Process(1,
            Telegram(5, {
                            Block(2, {1, 0}),
                            Block(3, {20, 9, 13, 12, 26, 40, 20, 9, 13, 12, 26, 0}),
                            Block(12, Cat({Be16(100), Be16(4), {0x01, 0x40, 0, 0}, Be16(0x12)})),
                            Block(16, Cat({kDelay, kLimit, kParams})),
                            Block(15, Cat({Be16(103), Be16(0x21)})),
                            Block(18, Cat({Be16(11), Be16(102), {'h', 'e', 'l', 'l', 'o', 0, 0}})),
                            Block(21, Cat({Be16(101), Be16(0x77)})),
                            Block(11, Cat({Be16(101), {0x02, 0x40, 0, 0}, Be16(0x33)})),
                        }));

    ASSERT_EQ(Fake().vecAlive.size(), 1u);
    EXPECT_EQ(Fake().vecAlive[0].ucBus, 1);
    EXPECT_EQ(Fake().vecAlive[0].ucAddress, 5);
    // Block type 2 with bytes {1, 0} reaches the transport as an alive record with flag 1 from
    // station 5 on bus 1.
    EXPECT_EQ(Fake().vecAlive[0].ucFlag, 1);

    std::array<uint8_t, 12> time{};
    ASSERT_EQ(nexa::op::StationTime(time), 0);
    EXPECT_EQ(time, (std::array<uint8_t, 12>{20, 9, 13, 12, 26, 40, 20, 9, 13, 12, 26, 40}));

    const nexa::op::ObjectDetail a = Detail(100);
    EXPECT_EQ(a.word, 0x12u);
    // Block type 12 stores a dynamic limit, which is found only with bDynamic true.
    if (const DOLIMIT* dyn = FindLimit(a, 4, true)) {
        EXPECT_EQ(FloatOf(dyn->fvValue), 1.0f);
    }

    const nexa::op::ObjectDetail b = Detail(101);
    // All three block-16 record kinds land in object 101's limit list, under the numbers 1, 2 and
    // 3 that they carry.
    if (const DOLIMIT* delay = FindLimit(b, 1)) {
        EXPECT_EQ(delay->usDelay1, 60);
        EXPECT_EQ(delay->usDelay2, 120);
    }
    if (const DOLIMIT* limit = FindLimit(b, 2)) {
        EXPECT_EQ(FloatOf(limit->fvValue), 1.0f);
    }
    if (const DOLIMIT* params = FindLimit(b, 3)) {
        EXPECT_EQ(params->usDelay1, 10);
        EXPECT_EQ(params->usDelay2, 20);
        EXPECT_EQ(FloatOf(params->fvValue), 2.0f);
    }
    EXPECT_EQ(b.receipt, 0x77);
    EXPECT_EQ(b.word, 0x33u);
    // Block type 11 follows block 16, so its 2.0 and word 0x33 are what the object shows.
    EXPECT_EQ(FloatOf(Object(101).value), 2.0f);

    // The zero padding after the text does not appear in the stored text.
    EXPECT_EQ(Object(102).text, "hello");
    const nexa::op::ObjectRow d = Object(103);
    EXPECT_EQ(d.status, 0x21u);
    EXPECT_EQ(d.value.ulCount, fvStatusBefore.ulCount);
}

TEST_F(TelegramDecoder, SkippedBlocksAreSteppedOverByTheirLengthRules) {
    const uint32_t cDropped = DroppedTelegrams();
    Process(0, Telegram(5, {
                               Block(1, {9, 9, 9, 9}),
                               Block(6, {0, 2, 9, 9, 0, 4, 9, 9, 0, 4}),  // 2 + 4 + 4 = 10 bytes
                               // 2 + 5 + 4 = 11 bytes, words at 4 and 9
                               Block(13, {0, 2, 9, 9, 0, 5, 9, 9, 9, 0, 4}),
                               Block(7, Cat({Be16(100), Be16(0x44)})),
                               Block(23, {9, 9, 9, 9, 9, 9}),
                               Block(24, {9, 9, 9, 9, 8, 0, 9, 9}),  // little-endian length 8
                               Block(5, ValueRecord(100, 0x02600000, 0)),
                           }));
    // No drop: each skipped block is stepped over by its own length rule, so the final value
    // record is reached.
    EXPECT_EQ(DroppedTelegrams(), cDropped);
    EXPECT_EQ(Object(100).updates, 1u);
    EXPECT_EQ(FloatOf(Object(100).value), 3.0f);
    // Block type 7 is skipped, so its 0x44 never becomes object 100's status.
    EXPECT_NE(Object(100).status, 0x44u);
}

// Records and block headers that do not fit are refused before anything of them is read: each of
// these telegrams is dropped, and only what came before the fault is applied.
TEST(TelegramDecoderChecks, RecordsThatDoNotFitEndTheTelegram) {
    // Each case starts with this alive block, so an alive record shows that the blocks ahead of
    // the fault were applied.
    const Bytes kAlive = Block(2, {0, 0});
    const Bytes kCases[] = {
        Cat({Telegram(5, {kAlive}), BlockHeader(5, 12), {0, 100, 1, 2}}),          // cut by the end
        Cat({Telegram(5, {kAlive}), BlockHeader(4, 12), ValueRecord(100, 0, 0)}),  // over block
        Cat({Telegram(5, {kAlive}), BlockHeader(5, 3), ValueRecord(100, 0, 0)}),
        Cat({Telegram(5, {kAlive}), BlockHeader(5, 4 + 1025)}),
        Cat({Telegram(5, {kAlive}), {5, 0}}),  // half a block header
        Telegram(5, {kAlive, Block(18, Cat({Be16(4), Be16(102)}))}),
        Telegram(5, {kAlive, Block(24, {9, 9, 9, 9, 0, 0})}),  // length 0 would never end
        Telegram(5, {kAlive, Block(24, {9, 9, 9, 9, 200, 0})}),
        Telegram(5, {kAlive, Block(6, {0xFF, 0xFF, 9, 9, 0, 1})}),  // counts past the end
        Telegram(5, {kAlive, Block(13, {0, 1})}),
        Telegram(5, {kAlive, Block(17, {0})}),
        Telegram(5, {kAlive, Block(17, Cat({Be16(12), Bytes(10, 0)}))}),  // shorter than 16
        Telegram(5, {kAlive, Block(0, {0, 0})}),
        Bytes{2, 5, 0, 0, 0},
    };
    // Only the two initial-update cases print. Their record starts at offset 16, after the 6-byte
    // header and the 6-byte alive block.
    testing::internal::CaptureStdout();
    for (const Bytes& telegram : kCases) {
        // Reset per case so the alive count below belongs to this telegram alone. No server runs
        // in this test, so only the fake sees the results.
        ResetTransportFake();
        const uint32_t cDropped = DroppedTelegrams();
        Process(0, telegram);
        EXPECT_EQ(DroppedTelegrams(), cDropped + 1) << ::testing::PrintToString(telegram);
        // Telegrams longer than the header carry the alive block and give one record. The
        // five-byte case is shorter than the header and gives none.
        EXPECT_EQ(Fake().vecAlive.size(), telegram.size() > 6 ? 1u : 0u);
    }
    // Both short initial updates are reported as wrong telegrams at their record's offset.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "\n\r   !!! wrong tele (16)\n\r   !!! wrong tele (16)");
}

}  // namespace
