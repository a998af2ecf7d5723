// The order of a station's telegrams: the next one goes out only when the one before is
// confirmed (send data with acknowledge) or acknowledged by the driver (sent to all stations), or
// given up after its repeats.
//
// States: ready (nothing in flight; the head of the queue goes out when a bus takes it),
// confirming (a send data with acknowledge waits for its confirmation), acknowledging (a telegram
// to all stations waits for an acknowledgement record with its sequence), pausing (a refused
// telegram waits before its repeat). Every repeat raises the telegram's repeat byte by one.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace plcsim {

struct StationCounters {
    uint64_t sent = 0;          // telegrams sent for the first time
    uint64_t acknowledged = 0;  // by the driver's acknowledgement records
    uint64_t repeated = 0;      // repeats sent
    uint64_t lost = 0;          // given up after the last repeat
    uint64_t received = 0;      // indications
    uint64_t written = 0;       // written values applied
};

struct Outgoing {
    std::vector<uint8_t> telegram;
    bool bTracked = true;  // repeated until confirmed or acknowledged; raw telegrams go once
};

// Destination 127 or 128: sent to all stations, acknowledged by the driver.
bool ToAllStations(const std::vector<uint8_t>& telegram);

class StationSender {
public:
    using Clock = std::chrono::steady_clock;
    // Hands a telegram to a bus: the index of the bus it went out on, or nothing when no bus
    // could take it (it is offered again on the next step).
    using Transmit = std::function<std::optional<size_t>(const std::vector<uint8_t>&)>;

    StationSender(uint32_t ulAckMs, uint32_t cMaxRepeats, StationCounters& counters);

    void Push(Outgoing outgoing) { queue_.push_back(std::move(outgoing)); }
    void Step(Clock::time_point now, const Transmit& transmit);
    // The confirmation of a send data with acknowledge that went out on the bus.
    void Confirmed(size_t stBus, uint16_t usLinkStatus, Clock::time_point now);
    // An acknowledgement record for this station.
    void Acknowledged(uint8_t ucSequence);
    // The bus was left: a confirmation awaited on it will not come.
    void BusLost(size_t stBus, Clock::time_point now);
    bool Idle() const { return queue_.empty(); }

private:
    enum class State { kReady, kConfirming, kAcknowledging, kPausing };

    void Failed(Clock::time_point now, bool bPause);
    void Done();

    const std::chrono::milliseconds ackTime_;
    const uint32_t cMaxRepeats_;
    StationCounters& counters_;
    std::deque<Outgoing> queue_;
    State state_ = State::kReady;
    size_t bus_ = 0;
    uint32_t cRepeats_ = 0;  // of the head of the queue
    Clock::time_point deadline_{};
};

}  // namespace plcsim
