// Everything the server holds beside the objects: attached drivers with their queues, station
// states, applications, watchdog times and the last-seen records of past clients.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "server/object_store.h"
#include "wire/protocol.h"

namespace nexa {

struct QueuedMessage {
    uint32_t kind = 0;
    uint32_t w1 = 0;
    uint32_t w2 = 0;
    ListKind listKind = ListKind::kNone;
    std::vector<uint8_t> list;
};

struct FtransReport {
    std::string name;
    uint32_t length = 0;
    int32_t result = 0;
    uint32_t count = 0;
};

struct Driver {
    std::string name;
    std::vector<uint16_t> stations;
    std::deque<QueuedMessage> queue;
    uint64_t written = 0;
    uint64_t overflows = 0;
    uint16_t overallState = 0;
    uint32_t pid = 0;
    uint64_t clientId = 0;
    FtransReport ftrans;
};

struct WatchdogRecord {
    uint32_t pid = 0;
    uint64_t count = 0;
    uint64_t lastMs = 0;  // wall-clock milliseconds since 1970
};

enum class ClientRole : uint8_t { kDriver, kApplication };
enum class SeenState : uint8_t { kAttached, kDetached, kLost };

struct SeenRecord {
    ClientRole role = ClientRole::kDriver;
    std::string name;
    uint32_t pid = 0;
    uint64_t attachedMs = 0;
    uint64_t lastMs = 0;
    SeenState state = SeenState::kAttached;
};

// The caller of a request, as the connection knows it.
struct ClientContext {
    uint64_t id = 0;
    uint32_t pid = 0;
    uint32_t uid = 0;
    bool greeted = false;
    std::string program;
    std::string driver;       // attached driver name, empty when none
    std::string application;  // attached application name, empty when none
    char language = 0;
};

class ServerState {
public:
    ServerState(Project project, uint64_t nowMs);

    ObjectStore& Objects() { return objects_; }
    const ObjectStore& Objects() const { return objects_; }

    // Null when the name is taken.
    Driver* AttachDriver(const std::string& name, std::vector<uint16_t> stations,
                         const ClientContext& client, uint64_t nowMs);
    // Removes the driver of the client and records how it went. Messages still queued are lost
    // with it; their number is returned for the log.
    size_t DetachDriver(const ClientContext& client, SeenState how, uint64_t nowMs);
    Driver* FindDriver(const std::string& name);
    // The first attached driver that serves the station.
    Driver* StationOwner(uint16_t station);
    const std::map<std::string, Driver>& Drivers() const { return drivers_; }

    void AttachApplication(const ClientContext& client, uint64_t nowMs);
    void DetachApplication(const ClientContext& client, SeenState how, uint64_t nowMs);

    void Touch(const ClientContext& client, uint64_t nowMs);
    const std::deque<SeenRecord>& Seen() const { return seen_; }

    // False when the table is full and the program is not in it yet.
    bool Watchdog(const std::string& program, uint32_t pid, uint64_t nowMs);
    const std::map<std::string, WatchdogRecord>& Watchdogs() const { return watchdogs_; }

    std::array<uint8_t, kAllStations>& StationStates() { return stationStates_; }
    const std::array<uint8_t, kAllStations>& StationStates() const { return stationStates_; }

    void SetStationTime(const std::array<uint8_t, kStationTimeBytes>& time) { stationTime_ = time; }
    const std::optional<std::array<uint8_t, kStationTimeBytes>>& StationTime() const {
        return stationTime_;
    }

private:
    SeenRecord& SeenFor(ClientRole role, const std::string& name);

    ObjectStore objects_;
    std::map<std::string, Driver> drivers_;
    std::map<std::string, WatchdogRecord> watchdogs_;
    std::deque<SeenRecord> seen_;
    std::array<uint8_t, kAllStations> stationStates_{};
    std::optional<std::array<uint8_t, kStationTimeBytes>> stationTime_;
};

uint64_t WallClockMs();
uint32_t JulianDayOf(uint64_t wallMs);
uint32_t TimeOfDayOf(uint64_t wallMs);

}  // namespace nexa
