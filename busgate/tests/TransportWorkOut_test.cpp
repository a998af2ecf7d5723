// The work-out thread's pass: every waiting telegram is decoded, in order, and one the protocol
// rejects costs only itself.
#include <gtest/gtest.h>

#include <vector>

#include "TransportFixture.h"
#include "transport/StationMonitor.h"
#include "transport/WorkOut.h"

namespace {

using TransportWorkOut = TransportTest;

void Store(uint8_t ucBus, std::vector<uint8_t> telegram) {
    const auto pRing = ReceiveRing();
    const uint16_t ausHeader[2] = {static_cast<uint16_t>(telegram.size()), ucBus};
    ASSERT_TRUE(pRing->Write(ausHeader, telegram.data(), static_cast<uint16_t>(telegram.size())));
}

// Skipped records of type 1, from a source, to us.
std::vector<uint8_t> From(uint8_t ucSource, uint8_t ucType = 1) {
    return {kOwnAddress, ucSource, 0, 0, 0, 0, ucType, 0, 8, 4, 0, 0, 0, 0};
}

TEST_F(TransportWorkOut, OnePassTakesEveryTelegramPastRejectedOnes) {
    Store(0, From(5));
    Store(1, From(70));     // no station address of the driver
    Store(0, From(6, 99));  // a block type nobody knows
    Store(1, From(7));
    WorkOutPass();
    EXPECT_TRUE(ReceiveRing()->Empty());
    EXPECT_EQ(StationTimer(0, 5), kStationTimeoutMs);
    EXPECT_EQ(StationTimer(1, 7), kStationTimeoutMs);
    EXPECT_EQ(StationTimer(0, 7), 0);
}

}  // namespace
