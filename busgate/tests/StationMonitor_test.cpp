// Alive monitoring: station states from the timers of both buses, StatList, the SAP list and the
// alive telegrams.
#include "transport/StationMonitor.h"

#include <gtest/gtest.h>

#include <vector>

#include "TransportFixture.h"

namespace {

using StationMonitor = TransportTest;

constexpr uint8_t kStation = 6;  // server station index 2

TEST_F(StationMonitor, TimerRunningOutOnOneBusLeavesTheOther) {
    StationHeard(0, kStation);
    StationHeard(1, kStation);
    StationChanged(kStation);
    EXPECT_EQ(StationState(2), 3);
    CountDownStationTimers(2000);
    StationHeard(1, kStation);
    CountDownStationTimers(1000);  // bus 0 reaches 0 exactly: run out
    EXPECT_EQ(StationTimer(0, kStation), 0);
    EXPECT_EQ(StationState(2), 2);
    CountDownStationTimers(1999);
    EXPECT_EQ(StationState(2), 2);
    CountDownStationTimers(20);
    EXPECT_EQ(StationState(2), 0);
}

// A lost station is "not heard of" again until an alive telegram to it is confirmed.
TEST_F(StationMonitor, LostStationIsMarkedNotHeard) {
    ASSERT_EQ(StatCounter(), 3);
    EXPECT_EQ(StatListAddress(1), kStation);
    EXPECT_EQ(StatListFlag(1), 1);
    AliveReceived(0, kStation, 0);
    MarkStationAnswered(kStation);
    EXPECT_EQ(StatListFlag(1), 2);
    EXPECT_EQ(StationState(2), 1);
    CountDownStationTimers(kStationTimeoutMs);
    EXPECT_EQ(StationState(2), 0);
    EXPECT_EQ(StatListFlag(1), 1);
}

TEST_F(StationMonitor, TimersCountOnlyOnBusesWithASendChannel) {
    g_aBus[1].nSend = -1;
    StationHeard(1, kStation);
    CountDownStationTimers(kStationTimeoutMs);
    EXPECT_EQ(StationTimer(1, kStation), kStationTimeoutMs);
}

TEST_F(StationMonitor, StatListAndSapListFollowTheConfiguration) {
    g_config.OwnAddress = 12;
    g_config.PartnerCount = 2;
    g_config.PlcCount = 3;
    g_config.SapsPerPlc = 2;
    const uint8_t aucStations[] = {30, 31, 40, 12, 41};  // partners, then PLCs (one is us)
    std::copy(std::begin(aucStations), std::end(aucStations), g_config.StationList);
    InitStationMonitoring();
    ASSERT_EQ(StatCounter(), 2);
    EXPECT_EQ(StatListAddress(0), 40);
    EXPECT_EQ(StatListAddress(1), 41);
    int cSaps = 0;
    const uint8_t* pucSaps = GetSapList(cSaps);
    // 2, 3, the PLC SAPs 5..10, the partner SAPs 11 and 12, of which 12 is our address.
    EXPECT_EQ(std::vector<uint8_t>(pucSaps, pucSaps + cSaps),
              (std::vector<uint8_t>{2, 3, 5, 6, 7, 8, 9, 10, 11}));
}

TEST_F(StationMonitor, AliveTelegramsCarryTheStatListFlag) {
    AliveReceived(1, kStation, 1);  // asks for an answer at once
    auto answers = Drain(1);
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0],
              (std::vector<uint8_t>{kStation, kOwnAddress, 0, 0, 0, 0, 2, 0, 6, 2, 2, 0}));
    MarkStationAnswered(kStation);
    g_aBus[0].nSend = -1;
    AliveCycle();
    EXPECT_TRUE(Drain(0).empty());
    const auto cycle = Drain(1);
    ASSERT_EQ(cycle.size(), 3u);
    for (size_t n = 0; n < cycle.size(); ++n) {
        EXPECT_EQ(cycle[n][0], 5 + n);
        EXPECT_EQ(cycle[n][2], n + 1) << "one sequence number per telegram";
        EXPECT_EQ(cycle[n][10], cycle[n][0] == kStation ? 2 : 1);
    }
}

}  // namespace
