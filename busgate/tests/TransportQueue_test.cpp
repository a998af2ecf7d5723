// QueueTelegram: the bus it chooses by the stations' states, and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "TransportFixture.h"
#include "transport/StationMonitor.h"

namespace {

using TransportQueue = TransportTest;

std::vector<uint8_t> Telegram(uint8_t ucDestination, size_t stLength = 12) {
    // At least a header and a block type, so that shorter telegrams are cut from a whole one.
    std::vector<uint8_t> telegram(std::max<size_t>(stLength, 7), 0);
    telegram[0] = ucDestination;
    telegram[1] = kOwnAddress;
    telegram[6] = 5;
    telegram.resize(stLength);
    return telegram;
}

int Queue(uint8_t ucBus, const std::vector<uint8_t>& telegram) {
    return QueueTelegram(ucBus, static_cast<uint16_t>(telegram.size()), telegram.data());
}

TEST_F(TransportQueue, ChoosesTheBusOnWhichTheStationIsAlive) {
    const struct {
        bool bAlive0, bAlive1;
        int nResult;
        size_t cOnBus0, cOnBus1;
    } aCases[] = {
        {true, true, 0, 1, 0},
        {false, true, 0, 0, 1},
        {true, false, 0, 1, 0},
        {false, false, 1, 0, 0},
    };
    for (const auto& c : aCases) {
        InitStationMonitoring();
        if (c.bAlive0) StationHeard(0, 6);
        if (c.bAlive1) StationHeard(1, 6);
        EXPECT_EQ(Queue(255, Telegram(6)), c.nResult) << c.bAlive0 << c.bAlive1;
        EXPECT_EQ(Drain(0).size(), c.cOnBus0) << c.bAlive0 << c.bAlive1;
        EXPECT_EQ(Drain(1).size(), c.cOnBus1) << c.bAlive0 << c.bAlive1;
    }
}

// A broadcast goes to the one bus that sees every PLC station, else to both.
TEST_F(TransportQueue, BroadcastGoesWhereAllStationsAreSeen) {
    const struct {
        uint8_t aucOnBus0[3], aucOnBus1[3];
        size_t cOnBus0, cOnBus1;
    } aCases[] = {
        {{5, 6, 7}, {5, 6, 7}, 1, 0},
        {{5, 6, 0}, {5, 6, 7}, 0, 1},
        {{5, 6, 0}, {7, 0, 0}, 1, 1},
        {{0, 0, 0}, {0, 0, 0}, 1, 1},
    };
    for (const auto& c : aCases) {
        InitStationMonitoring();
        for (uint8_t uc : c.aucOnBus0)
            if (uc) StationHeard(0, uc);
        for (uint8_t uc : c.aucOnBus1)
            if (uc) StationHeard(1, uc);
        EXPECT_EQ(Queue(255, Telegram(127)), 0);
        EXPECT_EQ(Drain(0).size(), c.cOnBus0);
        EXPECT_EQ(Drain(1).size(), c.cOnBus1);
    }
}

TEST_F(TransportQueue, RefusesWhatCannotBeSent) {
    EXPECT_EQ(Queue(0, Telegram(6, 5)), 1) << "shorter than a header";
    EXPECT_EQ(Queue(0, Telegram(6, 247)), 1) << "longer than a send-data block carries";
    EXPECT_EQ(Queue(0, Telegram(128)), 1) << "no station address";
    EXPECT_EQ(Queue(0, Telegram(6, 246)), 0);
    EXPECT_EQ(Queue(0, Telegram(40)), 0) << "addresses are not bounded by the station count";
}

// A full ring answers 2 and keeps what it holds.
TEST_F(TransportQueue, FullRingKeepsItsTelegrams) {
    int cQueued = 0;
    while (Queue(0, Telegram(6, 200)) == 0) ++cQueued;
    EXPECT_EQ(Queue(0, Telegram(6, 200)), 2);
    // 4096 words; an element of 200 bytes takes 101 words and needs 216 free.
    EXPECT_EQ(cQueued, (4096 - 216) / 101 + 1);
    EXPECT_EQ(Drain(0).size(), static_cast<size_t>(cQueued));
}

}  // namespace
