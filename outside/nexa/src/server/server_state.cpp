/*
 * Keeps the server's bookkeeping apart from the object store: attached drivers keyed by name,
 * watchdog counters keyed by program, and a bounded list of last-seen records for drivers and
 * applications. Attach and detach calls change the driver map and then the matching seen record
 * through SeenFor, which finds a record by role and name or appends a new one, evicting the oldest
 * once 64 exist. The wall-clock helpers split milliseconds since 1970 into a Julian day and a time
 * of day, which the constructor hands to the object store.
 */
#include "server/server_state.h"

#include <algorithm>
#include <chrono>

namespace nexa {
namespace {
// Past this many seen records the oldest is pushed out; past kMaxWatchdogs a new program is
// refused instead.
constexpr size_t kMaxSeenRecords = 64;
constexpr size_t kMaxWatchdogs = 256;
constexpr uint32_t kJulianDay1970 = 2440588;
}  // namespace

uint64_t WallClockMs() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

uint32_t JulianDayOf(uint64_t wallMs) {
    // Example: wallMs 172800000 (two whole days) gives 2440588 + 2 = 2440590; the division
    // truncates, so every moment of a day maps to that day's number.
    return kJulianDay1970 + static_cast<uint32_t>(wallMs / kMsPerDay);
}

// Example: 90061000 ms is one day plus 3661000 ms, so the time of day is 3661000, that is
// 01:01:01.
uint32_t TimeOfDayOf(uint64_t wallMs) { return static_cast<uint32_t>(wallMs % kMsPerDay); }

ServerState::ServerState(Project project, uint64_t nowMs)
    : objects_(std::move(project), JulianDayOf(nowMs), TimeOfDayOf(nowMs)) {}

Driver* ServerState::AttachDriver(const std::string& name, std::vector<uint16_t> stations,
                                  const ClientContext& client, uint64_t nowMs) {
    // A taken name returns null before anything changes, so a second attach never replaces the
    // first driver or its queue.
    if (drivers_.count(name)) return nullptr;
    Driver& driver = drivers_[name];
    driver.name = name;
    driver.stations = std::move(stations);
    driver.pid = client.pid;
    driver.clientId = client.id;
    SeenRecord& seen = SeenFor(ClientRole::kDriver, name);
    seen.pid = client.pid;
    seen.attachedMs = seen.lastMs = nowMs;
    seen.state = SeenState::kAttached;
    return &driver;
}

size_t ServerState::DetachDriver(const ClientContext& client, SeenState how, uint64_t nowMs) {
    auto it = drivers_.find(client.driver);
    // The client id check keeps another connection that names the same driver from removing it; 0
    // is returned then.
    if (it == drivers_.end() || it->second.clientId != client.id) return 0;
    // Counted before the erase, which destroys the queue.
    size_t dropped = it->second.queue.size();
    drivers_.erase(it);
    SeenRecord& seen = SeenFor(ClientRole::kDriver, client.driver);
    seen.lastMs = nowMs;
    seen.state = how;
    return dropped;
}

Driver* ServerState::FindDriver(const std::string& name) {
    auto it = drivers_.find(name);
    return it == drivers_.end() ? nullptr : &it->second;
}

Driver* ServerState::StationOwner(uint16_t station) {
    // The map is walked in name order, so when two drivers list the same station the one whose
    // name sorts first is returned.
    for (auto& [name, driver] : drivers_) {
        if (std::find(driver.stations.begin(), driver.stations.end(), station) !=
            driver.stations.end()) {
            return &driver;
        }
    }
    return nullptr;
}

void ServerState::AttachApplication(const ClientContext& client, uint64_t nowMs) {
    // Applications have no map of their own here; attaching only refreshes the seen record.
    SeenRecord& seen = SeenFor(ClientRole::kApplication, client.application);
    seen.pid = client.pid;
    seen.attachedMs = seen.lastMs = nowMs;
    seen.state = SeenState::kAttached;
}

void ServerState::DetachApplication(const ClientContext& client, SeenState how, uint64_t nowMs) {
    SeenRecord& seen = SeenFor(ClientRole::kApplication, client.application);
    seen.lastMs = nowMs;
    seen.state = how;
}

void ServerState::Touch(const ClientContext& client, uint64_t nowMs) {
    // Only lastMs changes; a name without a record gets a new one with attachedMs 0, which may
    // evict an older record.
    if (!client.driver.empty()) SeenFor(ClientRole::kDriver, client.driver).lastMs = nowMs;
    if (!client.application.empty()) {
        SeenFor(ClientRole::kApplication, client.application).lastMs = nowMs;
    }
}

bool ServerState::Watchdog(const std::string& program, uint32_t pid, uint64_t nowMs) {
    auto it = watchdogs_.find(program);
    if (it == watchdogs_.end()) {
        // A known program is updated even when the table is full; only a new name beyond 256
        // entries is refused.
        if (watchdogs_.size() >= kMaxWatchdogs) return false;
        it = watchdogs_.emplace(program, WatchdogRecord{}).first;
    }
    it->second.pid = pid;
    // Counts every call for the program, across pid changes.
    it->second.count++;
    it->second.lastMs = nowMs;
    return true;
}

// The records are kept per role and name; the oldest one makes room for a new name.
SeenRecord& ServerState::SeenFor(ClientRole role, const std::string& name) {
    for (SeenRecord& record : seen_) {
        if (record.role == role && record.name == name) return record;
    }
    // Drops the record appended longest ago, not the least recently touched; a record found again
    // keeps its place.
    if (seen_.size() >= kMaxSeenRecords) seen_.pop_front();
    // Fields in order: role, name, pid 0, attachedMs 0, lastMs 0, state kAttached; callers set the
    // times they need.
    seen_.push_back(SeenRecord{role, name, 0, 0, 0, SeenState::kAttached});
    return seen_.back();
}

}  // namespace nexa
