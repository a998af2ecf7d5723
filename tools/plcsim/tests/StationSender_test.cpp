// The order and repeats of a station's telegrams, with a fake bus and a hand-driven clock.
#include "StationSender.h"

#include <gtest/gtest.h>

namespace plcsim {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

class StationSenderTest : public ::testing::Test {
protected:
    // What went out, as (sequence, repeat) pairs.
    std::vector<std::pair<uint8_t, uint8_t>> Step(StationSender::Clock::duration later = 0ms) {
        now_ += later;
        std::vector<std::pair<uint8_t, uint8_t>> sent;
        sender_.Step(now_, [&](const Bytes& telegram) -> std::optional<size_t> {
            if (!bBusOpen_) return std::nullopt;
            sent.emplace_back(telegram[2], telegram[3]);
            return 1;
        });
        return sent;
    }
    using Sent = std::vector<std::pair<uint8_t, uint8_t>>;

    StationCounters counters_;
    StationSender sender_{100, 2, counters_};
    StationSender::Clock::time_point now_{};
    bool bBusOpen_ = true;
};

TEST_F(StationSenderTest, RefusedSendDataIsRepeatedAfterThePauseThenGivenUp) {
    sender_.Push({{2, 5, 0, 0, 0, 0}});
    sender_.Push({{2, 5, 1, 0, 0, 0}});
    EXPECT_EQ(Step(), (Sent{{0, 0}}));
    EXPECT_EQ(Step(), Sent{});  // the next waits for the confirmation
    sender_.Confirmed(1, 2, now_);
    EXPECT_EQ(Step(99ms), Sent{});
    EXPECT_EQ(Step(1ms), (Sent{{0, 1}}));
    sender_.Confirmed(0, 0, now_);  // a confirmation from the other bus settles nothing
    sender_.Confirmed(1, 17, now_);
    EXPECT_EQ(Step(100ms), (Sent{{0, 2}}));
    sender_.Confirmed(1, 17, now_);
    EXPECT_EQ(Step(), (Sent{{1, 0}}));  // given up: the next goes at once
    sender_.Confirmed(1, 0, now_);
    EXPECT_TRUE(sender_.Idle());
    EXPECT_EQ(counters_.sent, 2u);
    EXPECT_EQ(counters_.repeated, 2u);
    EXPECT_EQ(counters_.lost, 1u);
    EXPECT_EQ(counters_.acknowledged, 0u);
}

TEST_F(StationSenderTest, BroadcastWaitsForItsOwnSequence) {
    sender_.Push({{127, 5, 4, 0, 0, 0}});
    sender_.Push({{127, 5, 9, 0, 0, 0}, false});  // raw: goes once, waits for nothing
    EXPECT_EQ(Step(), (Sent{{4, 0}}));
    sender_.Acknowledged(3);
    EXPECT_EQ(Step(100ms), (Sent{{4, 1}}));  // no acknowledgement in time: repeated at once
    sender_.Acknowledged(4);                 // a late one for the first send counts
    EXPECT_EQ(Step(), (Sent{{9, 0}}));
    EXPECT_TRUE(sender_.Idle());
    EXPECT_EQ(counters_.acknowledged, 1u);
    EXPECT_EQ(counters_.sent, 2u);
    EXPECT_EQ(counters_.repeated, 1u);
}

TEST_F(StationSenderTest, WaitsForABusAndRepeatsWhenItsBusGoes) {
    sender_.Push({{2, 5, 0, 0, 0, 0}});
    bBusOpen_ = false;
    EXPECT_EQ(Step(1s), Sent{});
    EXPECT_EQ(counters_.sent, 0u);
    bBusOpen_ = true;
    EXPECT_EQ(Step(), (Sent{{0, 0}}));
    sender_.BusLost(1, now_);
    EXPECT_EQ(Step(), (Sent{{0, 1}}));
    // A confirmation that never comes does not hold the station for good.
    EXPECT_EQ(Step(2s), (Sent{{0, 2}}));
}

}  // namespace
}  // namespace plcsim
