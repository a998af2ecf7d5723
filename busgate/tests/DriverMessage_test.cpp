// Driver messages into telegrams, and the main loop's protocol pass.
#include <gtest/gtest.h>

#include <bit>
#include <set>
#include <string>
#include <vector>

#include "BusgateGlobals.h"
#include "DriverTelegrams.h"
#include "FdlProtocol.h"
#include "Interrogation.h"
#include "ProtocolServer.h"
#include "ProtocolTestTelegrams.h"
#include "ProtocolTransportFake.h"

namespace {

// Own address 2; server stations 3 -> address 12, 4 -> 11, 5 -> 20, 6 -> 10; time masters 10, 11.
void Configure() {
    // Resetting to the defaults first keeps settings from an earlier case, such as a changed time
    // master, out of the next one.
    g_config = BusgateConfig{};
    g_config.OwnAddress = 2;
    g_config.StationAddress[3] = 12;
    g_config.StationAddress[4] = 11;
    g_config.StationAddress[5] = 20;
    g_config.StationAddress[6] = 10;
    g_config.TimeMaster[0] = 10;
    g_config.TimeMaster[1] = 11;
}

// The parameter goes into the high half and the type into the low half of the first word:
// Message(8, 0x1234, ...) gives 0x12340008.
DriverMessage Message(uint16_t usType, uint16_t usParam, uint32_t ulW1, uint32_t ulW2) {
    return {static_cast<uint32_t>(usParam) << 16 | usType, ulW1, ulW2};
}

// The object numbers of an acknowledgement telegram, after checking its frame.
std::vector<uint16_t> AcknowledgedObjects(const TelegramBytes& telegram, uint8_t ucAddress) {
    // Byte 0 is the destination address, byte 1 the own address 2, byte 6 the block type 9, bytes
    // 7 and 8 the big-endian length of everything after the first six bytes, and byte 9 is 2.
    EXPECT_EQ(telegram[0], ucAddress);
    EXPECT_EQ(telegram[1], 2);
    EXPECT_EQ(telegram[6], 9);
    EXPECT_EQ(telegram.size() - 6, size_t{telegram[7]} << 8 | telegram[8]);
    EXPECT_EQ(telegram[9], 2);
    std::vector<uint16_t> vecObjects;
    // The object numbers are big-endian pairs from byte 10; the i + 1 bound drops an odd trailing
    // byte.
    for (size_t i = 10; i + 1 < telegram.size(); i += 2) {
        vecObjects.push_back(static_cast<uint16_t>(telegram[i] << 8 | telegram[i + 1]));
    }
    return vecObjects;
}

// A telegram carries at most 96 objects (10 + 96 * 2 = 202 bytes), so 200 entries for station 3
// (address 12) go out as 96, 96 and 8, in order from 1000 up to 1199.
TEST(DriverTelegrams, AcknowledgementListOf200EntriesGoesOutAs96_96And8) {
    ResetTransportFake();
    Configure();
    std::vector<ACKNENTRY> vecEntries;
    // An entry is an object number and a station number.
    for (uint16_t i = 0; i < 200; ++i) vecEntries.push_back({static_cast<uint16_t>(1000 + i), 3});
    const std::vector<TelegramBytes> vecTelegrams = BuildAcknowledgementTelegrams(vecEntries);

    ASSERT_EQ(vecTelegrams.size(), 3u);
    uint16_t usNext = 1000;
    const size_t kCounts[] = {96, 96, 8};
    for (size_t t = 0; t < 3; ++t) {
        EXPECT_EQ(vecTelegrams[t][2], t + 1);  // each telegram draws its own sequence number
        const std::vector<uint16_t> vecObjects = AcknowledgedObjects(vecTelegrams[t], 12);
        ASSERT_EQ(vecObjects.size(), kCounts[t]);
        for (uint16_t usObj : vecObjects) EXPECT_EQ(usObj, usNext++);
    }
}

TEST(DriverTelegrams, AcknowledgementListSplitsAtStationChangesAndLeavesOutSkippedEntries) {
    ResetTransportFake();
    Configure();
    // Object 2 (station 0x8003), object 5 (station 7, which has no address) and object 7 (station
    // 200) are left out; leaving out object 2 does not split 1 from 3, while the change from
    // station 4 back to 3 starts a third telegram.
    const std::vector<ACKNENTRY> vecEntries = {
        {1, 3}, {2, 0x8003}, {3, 3}, {4, 4}, {5, 7}, {6, 3}, {7, 200},
    };
    const std::vector<TelegramBytes> vecTelegrams = BuildAcknowledgementTelegrams(vecEntries);
    ASSERT_EQ(vecTelegrams.size(), 3u);
    EXPECT_EQ(AcknowledgedObjects(vecTelegrams[0], 12), (std::vector<uint16_t>{1, 3}));
    EXPECT_EQ(AcknowledgedObjects(vecTelegrams[1], 11), (std::vector<uint16_t>{4}));
    EXPECT_EQ(AcknowledgedObjects(vecTelegrams[2], 12), (std::vector<uint16_t>{6}));
}

TEST(DriverTelegrams, MessagesWithoutListBecomeOneTelegramForTheirStation) {
    // The header reads destination, own address 2, sequence number 1, three zeros, block type,
    // then a big-endian length of everything after the first six bytes; the station is taken from
    // W1's low half for types 8 and 15 and from W2's high half for 14, 19 and 20, and type 17 goes
    // to address 127.
    const struct {
        DriverMessage msg;
        // For type 14, a low half of 1 in W2 copies W1 as it is, while 0 writes W1 as a float in
        // PLC format: -0.75 becomes 00 A0 00 00.
        Bytes expected;  // empty: no telegram
    } kCases[] = {
        {Message(8, 0x1234, 0x00AB0006, 0), {10, 2, 1, 0, 0, 0, 8, 0, 8, 4, 0x12, 0x34, 0xAB, 0}},
        {Message(14, 100, 0xFFFFFFFE, 0x00030001),
         {12, 2, 1, 0, 0, 0, 23, 0, 10, 6, 0, 100, 0xFF, 0xFF, 0xFF, 0xFE}},
        {Message(14, 100, std::bit_cast<uint32_t>(-0.75f), 0x00030000),
         {12, 2, 1, 0, 0, 0, 23, 0, 10, 6, 0, 100, 0x00, 0xA0, 0x00, 0x00}},
        {Message(15, 0x55, 0x00040066, 0), {11, 2, 1, 0, 0, 0, 7, 0, 8, 4, 0, 0x55, 0, 0x66}},
        {Message(17, 0, 0, 0), Cat({{127, 2, 1, 0, 0, 0, 17, 0, 28, 255, 0, 24}, Bytes(22, 0)})},
        {Message(19, 0x77, 0, 0x00050000), {20, 2, 1, 0, 0, 0, 19, 0, 6, 2, 0, 0x77}},
        {Message(20, 0, 0x11112222, 0x00050000),
         {20, 2, 1, 0, 0, 0, 20, 0, 8, 4, 0x11, 0x11, 0x22, 0x22}},
        {Message(19, 1, 0, 0x00070000), {}},  // a station without address
        {Message(19, 1, 0, 0x012C0000), {}},  // an index beyond the address table
        {Message(2, 1, 0, 0), {}},
    };
    // Each case starts from a reset fake and configuration, and every expected telegram has 1 in
    // byte 2.
    for (const auto& c : kCases) {
        ResetTransportFake();
        Configure();
        const std::optional<TelegramBytes> telegram = BuildMessageTelegram(c.msg);
        EXPECT_EQ(telegram.value_or(Bytes{}), c.expected) << "message " << c.msg.Type();
    }
}

// With index 127 the first time master is used when alive, otherwise the second, even when neither
// is alive; index 4 (address 11) goes to whichever master is alive; indexes 5 and 7 give no
// telegram.
TEST(DriverTelegrams, TimeGoesToATimeMasterThatIsAlive) {
    const struct {
        uint16_t usIndex;
        uint16_t usFirstMaster;
        std::set<uint8_t> setAlive;
        int nDestination;  // -1: no telegram
    } kCases[] = {
        {127, 10, {10}, 10}, {127, 10, {11}, 11}, {127, 10, {}, 11}, {127, 70, {11}, 11},
        {4, 10, {11}, 11},   {4, 10, {10}, 10},   {5, 10, {20}, -1}, {7, 10, {10}, -1},
    };
    // 1,600,000,000 s is 2020-09-13 12:26:40; W1 = 0 is 1970-01-01 00:00:00.
    const DriverMessage kBase = Message(1, 0x5F5E, 0, 0x1000);
    for (const auto& c : kCases) {
        ResetTransportFake();
        Configure();
        g_config.TimeMaster[0] = c.usFirstMaster;
        // The fake answers which addresses count as alive from this set.
        Fake().setAliveStations = c.setAlive;
        DriverMessage msg = kBase;
        // W2's high half takes the index; its low half 0x1000 and the parameter 0x5F5E together
        // form the seconds 0x5F5E1000, which is 1,600,000,000.
        msg.ulW2 |= uint32_t{c.usIndex} << 16;
        const std::optional<TelegramBytes> telegram = BuildMessageTelegram(msg);
        if (c.nDestination < 0) {
            EXPECT_FALSE(telegram) << c.usIndex;
            continue;
        }
        ASSERT_TRUE(telegram) << c.usIndex;
        // Block type 3 carries two times as year of century, month, day, hour, minute and second:
        // 20 9 13 12 26 40 from the seconds and 70 1 1 0 0 0 from W1 = 0.
        EXPECT_EQ(*telegram, (Bytes{static_cast<uint8_t>(c.nDestination),
                                    2,
                                    1,
                                    0,
                                    0,
                                    0,
                                    3,
                                    0,
                                    16,
                                    12,
                                    20,
                                    9,
                                    13,
                                    12,
                                    26,
                                    40,
                                    70,
                                    1,
                                    1,
                                    0,
                                    0,
                                    0}))
            << c.usIndex << " " << c.usFirstMaster;
    }
}

// Only the first value is set; the rest of the entry stays zero.
RELLIMIT RelLimit(uint8_t ucLimit, TFVAL tfValue, uint16_t usDelay1, uint16_t usDelay2) {
    RELLIMIT entry{};
    entry.ucLimit = ucLimit;
    entry.atfValue[0] = tfValue;
    entry.usDelay1 = usDelay1;
    entry.usDelay2 = usDelay2;
    return entry;
}

TEST(DriverTelegrams, RelativeLimitsBecomeParameterRecordsOfTheObject) {
    ResetTransportFake();
    Configure();
    // W1's low half 3 selects station 3, so address 12, and the parameter 100 is the object number
    // in each record.
    const DriverMessage msg = Message(16, 100, 0x00020003, 0);
    const std::vector<RELLIMIT> vecEntries = {
        RelLimit(2, {NEXA_TAG_FLOAT, std::bit_cast<uint32_t>(1.0f)}, 60, 300),
        RelLimit(5, {NEXA_TAG_LONG, 7}, 0, 4000),
    };
    const std::vector<TelegramBytes> vecTelegrams = BuildRelLimitTelegrams(msg, vecEntries);
    ASSERT_EQ(vecTelegrams.size(), 1u);
    // Each record is 12 bytes: object, 3, the limit, delay 1 and delay 2 as delay bytes (300 / 30
    // = 10 gives 0x8A, 4000 caps at 0xFF), the value (1.0 in PLC format 01 40 00 00, the long 7 as
    // it is) and two zero bytes.
    EXPECT_EQ(vecTelegrams[0], Cat({{12, 2, 1, 0, 0, 0, 16, 0, 28, 12},
                                    {0, 100, 3, 2, 60, 0x8A, 0x01, 0x40, 0, 0, 0, 0},
                                    {0, 100, 3, 5, 0, 0xFF, 0, 0, 0, 7, 0, 0}}));

    // An empty list gives no telegram at all.
    EXPECT_TRUE(BuildRelLimitTelegrams(msg, {}).empty());

    // More entries than one send-data block carries (19 records in 246 bytes) go out in several
    // telegrams.
    const std::vector<RELLIMIT> vecMany(25, RelLimit(1, {NEXA_TAG_LONG, 1}, 0, 0));
    const std::vector<TelegramBytes> vecSplit = BuildRelLimitTelegrams(msg, vecMany);
    // 10 + 19 * 12 = 238 bytes fit in 246, while 20 records would need 250, so 25 records go out
    // as 19 and 6.
    ASSERT_EQ(vecSplit.size(), 2u);
    EXPECT_EQ(vecSplit[0].size(), 10u + 19 * 12);
    EXPECT_EQ(vecSplit[1].size(), 10u + 6 * 12);
}

// The kinds of the messages waiting in the driver's own queue, taken from it.
std::vector<uint32_t> TakeQueue() {
    std::vector<uint32_t> vecKinds;
    uint32_t ulKind = 0, ulW1 = 0, ulW2 = 0;
    while (DrvReadQueue(&ulKind, &ulW1, &ulW2) == 0) vecKinds.push_back(ulKind);
    return vecKinds;
}

using DriverQueue = ProtocolServer;

// One pass serves one queued driver message and runs the alive cycle when its counter passes the
// delay: the first pass sends the 200-entry acknowledgement list, the second the type 17 broadcast
// to 127, and the third finds both the queue and the reset counter idle.
TEST_F(DriverQueue, EachPassServesOneMessageAndTheAliveCycle) {
    Configure();
    std::vector<ACKNENTRY> vecEntries;
    for (uint16_t i = 0; i < 200; ++i) vecEntries.push_back({static_cast<uint16_t>(i + 1), 3});
    // The entries' own storage is handed over as the message's bytes.
    const auto* pbList = reinterpret_cast<const uint8_t*>(vecEntries.data());
    ASSERT_EQ(nexa::op::WriteMessage({"BUSGATE", -1}, false, 9, 200, 0, true,
                                     {pbList, vecEntries.size() * sizeof(ACKNENTRY)}),
              0);
    ASSERT_EQ(nexa::op::WriteMessage({"BUSGATE", -1}, false, 17, 0, 0, false, {}), 0);
    g_ulAliveDelayMs = 1000;
    // 1001 ms is past the 1000 ms delay, so the first pass runs an alive cycle and sets the
    // counter back to 0.
    g_ulAliveCounterMs.store(1001);

    ProtocolPass();
    ASSERT_EQ(Fake().vecQueued.size(), 3u);
    for (const QueuedTelegram& queued : Fake().vecQueued) EXPECT_EQ(queued.ucBus, 255);
    // The third telegram holds the last 8 of the 200 objects.
    EXPECT_EQ(Fake().vecQueued[2].vecBytes.size(), 10u + 8 * 2);
    EXPECT_EQ(Fake().cAliveCycles, 1);
    EXPECT_EQ(g_ulAliveCounterMs.load(), 0u);

    ProtocolPass();
    ASSERT_EQ(Fake().vecQueued.size(), 4u);
    EXPECT_EQ(Fake().vecQueued[3].vecBytes[0], 127);
    EXPECT_EQ(Fake().vecQueued[3].vecBytes[6], 17);

    ProtocolPass();
    EXPECT_EQ(Fake().vecQueued.size(), 4u);
    EXPECT_EQ(Fake().cAliveCycles, 1);
}

TEST_F(DriverQueue, StopMessageSetsTheStopFlag) {
    // The message kind 127 << 16 | 127 is the termination message, which ProtocolPass reports on
    // standard output before setting StopFlag to 1.
    ASSERT_EQ(
        nexa::op::WriteMessage({"BUSGATE", -1}, false, 127 << 16 | 127, 0xFFFFFFFF, 0, false, {}),
        0);
    testing::internal::CaptureStdout();
    ProtocolPass();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\n\rreceived termination message");
    EXPECT_EQ(StopFlag.load(), 1);
}

// A request is put on the driver's queue as kind 17 at once; after MarkInterrogationPending at
// 1000, repeats come at 6000, 11000, 16000, 21000 and 26000, and none after the fifth.
TEST_F(DriverQueue, InterrogationRepeatsEvery5000MsAtMostFiveTimesUntilAnswered) {
    RequestInterrogation();
    ServeInterrogation(1000);
    EXPECT_EQ(TakeQueue(), std::vector<uint32_t>{17});

    MarkInterrogationPending(1000);
    // Only 4999 ms have passed since 1000, short of 5000, so nothing is repeated yet.
    ServeInterrogation(5999);
    EXPECT_TRUE(TakeQueue().empty());
    for (uint32_t ulNow = 6000; ulNow <= 26000; ulNow += 5000) {
        ServeInterrogation(ulNow);
        EXPECT_EQ(TakeQueue(), std::vector<uint32_t>{17}) << ulNow;
    }
    ServeInterrogation(31000);
    ServeInterrogation(60000);
    EXPECT_TRUE(TakeQueue().empty());

    // A new request is always served and starts its own repeats; an initial update ends them.
    RequestInterrogation();
    ServeInterrogation(61000);
    EXPECT_EQ(TakeQueue(), std::vector<uint32_t>{17});
    MarkInterrogationPending(61000);
    // A block 17 for object 100 is an initial update; once ProcessTelegram handles it, the pending
    // repeats end, so 70000 sends nothing although 9000 ms have passed.
    const Bytes telegram = Telegram(5, {Block(17, Cat({Be16(16), Be16(100), Bytes(12, 0)}))});
    testing::internal::CaptureStdout();
    ProcessTelegram(0, telegram.data(), static_cast<uint16_t>(telegram.size()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DoDrvSetInitialUpdate: Obj=100, sts=0\n");
    ServeInterrogation(70000);
    EXPECT_TRUE(TakeQueue().empty());
}

}  // namespace
