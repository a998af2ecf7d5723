/*
 * Sends a station's queue one telegram at a time as a state machine. Step handles expired waits
 * and sends the head. Confirmed, Acknowledged and BusLost end a wait, Failed decides between a
 * repeat and giving up, and Done pops the head. A wait exists only after Step has sent the head,
 * so Failed and Done always see a non-empty queue.
 */
#include "StationSender.h"

#include "Telegram.h"

namespace plcsim {
namespace {

// The access point confirms within its answer time-out; a confirmation that never comes (the
// bus went away under the request) must not stop the station.
constexpr std::chrono::milliseconds kConfirmTime{2000};

}  // namespace

// Precondition: the telegram is long enough to hold its destination byte.
bool ToAllStations(const std::vector<uint8_t>& telegram) {
    return telegram[TG_DESTINATION] >= TG_ALL_STATIONS;
}

StationSender::StationSender(uint32_t ulAckMs, uint32_t cMaxRepeats, StationCounters& counters)
    : ackTime_(ulAckMs), cMaxRepeats_(cMaxRepeats), counters_(counters) {}

// An expired wait fails without a pause, which leaves the state ready, so the repeat goes out in
// this same Step.
void StationSender::Step(Clock::time_point now, const Transmit& transmit) {
    if ((state_ == State::kConfirming || state_ == State::kAcknowledging) && now >= deadline_) {
        Failed(now, false);
    }
    if (state_ == State::kPausing && now >= deadline_) state_ = State::kReady;
    if (state_ != State::kReady || queue_.empty()) return;

    Outgoing& head = queue_.front();
    const std::optional<size_t> bus = transmit(head.telegram);
    if (!bus) return;
    // Only a send with no repeats behind it counts as sent; every other send counts as repeated.
    ++(cRepeats_ == 0 ? counters_.sent : counters_.repeated);
    bus_ = *bus;
    if (!ToAllStations(head.telegram)) {
        state_ = State::kConfirming;
        deadline_ = now + kConfirmTime;
    } else if (head.bTracked) {
        state_ = State::kAcknowledging;
        deadline_ = now + ackTime_;
    } else {
        Done();
    }
}

// Link status 0 completes the telegram. Any other status fails it with a pause of the
// acknowledgement time before the repeat.
void StationSender::Confirmed(size_t stBus, uint16_t usLinkStatus, Clock::time_point now) {
    if (state_ != State::kConfirming || stBus != bus_) return;
    if (usLinkStatus == 0) {
        Done();
    } else {
        Failed(now, true);
    }
}

void StationSender::Acknowledged(uint8_t ucSequence) {
    if (state_ != State::kAcknowledging || queue_.front().telegram[TG_SEQUENCE] != ucSequence) {
        return;
    }
    ++counters_.acknowledged;
    Done();
}

void StationSender::BusLost(size_t stBus, Clock::time_point now) {
    if (state_ == State::kConfirming && stBus == bus_) Failed(now, false);
}

// An untracked telegram is dropped on its first failure. With cMaxRepeats 2, the telegram goes out
// with repeat bytes 0, 1 and 2, and the third failure counts it lost.
void StationSender::Failed(Clock::time_point now, bool bPause) {
    Outgoing& head = queue_.front();
    if (!head.bTracked) {
        Done();
        return;
    }
    if (cRepeats_ >= cMaxRepeats_) {
        ++counters_.lost;
        Done();
        return;
    }
    ++cRepeats_;
    head.telegram[TG_REPEAT] = static_cast<uint8_t>(cRepeats_);
    state_ = bPause ? State::kPausing : State::kReady;
    deadline_ = now + ackTime_;
}

// Resets the repeat count, so the next head starts at zero repeats.
void StationSender::Done() {
    queue_.pop_front();
    cRepeats_ = 0;
    state_ = State::kReady;
}

}  // namespace plcsim
