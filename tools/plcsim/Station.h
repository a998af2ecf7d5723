// One simulated PLC station: its access points on one or two buses, the telegrams it sends in
// order, and its answers to what the driver sends it.
#pragma once

#include <array>
#include <chrono>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "BusLink.h"
#include "FileReceiver.h"
#include "Scenario.h"
#include "StationSender.h"
#include "TelegramLog.h"

namespace plcsim {

class Station {
public:
    using Clock = StationSender::Clock;

    // The objects are shared by all stations; a station serves the ones it owns.
    Station(const StationConfig& config, std::map<uint16_t, PlcObject>& objects, TelegramLog& log);

    uint8_t Address() const { return config_.address; }
    const StationCounters& Counters() const { return counters_; }
    bool Idle() const { return sender_.Idle(); }

    // Opens the access point on the bus, activates the SAPs and arms them; false with the
    // reason in error.
    bool Join(const std::string& bus, std::string& error);
    // Leaves the bus (a bus the station is not on changes nothing).
    void Cut(const std::string& bus);
    // A silent station arms no more receive resources and acts on nothing it receives.
    void SetAnswering(bool bAnswering);

    // The head of a telegram of this block type to the driver, or to all stations when the
    // station is set so; each call takes the type's next sequence number.
    TelegramHead Head(uint8_t ucType, std::optional<uint8_t> destination = std::nullopt);
    // A "files" step: the rule changes what the station answers to the next file transfer.
    void SetFilesRule(FilesRule rule, uint32_t ulValue);

    // Queues a telegram; raw ones go once, whatever comes back.
    void Queue(std::vector<uint8_t> telegram, bool bRaw = false);

    // Takes what came in and sends what is due.
    void Poll(Clock::time_point now);

private:
    void Take(size_t stBus, const FdlBlock& block, Clock::time_point now);
    void Process(size_t stBus, uint8_t ucRemote, std::span<const uint8_t> telegram);
    void Acknowledgements(std::span<const uint8_t> records);
    void Interrogation();
    void AnswerAlive(size_t stBus);
    void FileRecords(size_t stBus, std::span<const uint8_t> records);
    void ArmFileSap();
    // Sends an answer on the bus the driver used, past the queued telegrams: it is no data and
    // is not repeated.
    void AnswerPastQueue(size_t stBus, const std::vector<uint8_t>& telegram);
    void WriteValues(std::span<const uint8_t> records);
    std::optional<size_t> Transmit(const std::vector<uint8_t>& telegram);
    size_t BusIndex(const std::string& bus) const;
    const std::string& BusName(size_t stBus) const { return config_.buses[stBus]; }

    const StationConfig config_;
    std::map<uint16_t, PlcObject>& objects_;
    TelegramLog& log_;
    StationCounters counters_;
    StationSender sender_;
    std::vector<std::unique_ptr<BusLink>> links_;  // by bus index; empty when not joined
    std::array<uint8_t, BLOCK_TYPE_COUNT> sequences_{};
    bool bAnswering_ = true;
    std::optional<FileReceiver> files_;
    // Answers sent past the sender, per bus, whose confirmations are not the sender's.
    std::array<int, 2> acPastQueue_{};
};

}  // namespace plcsim
