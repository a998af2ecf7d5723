// The operator's side of the server, for the nexa command and for tests: driver messages with
// their lists, listings of objects, drivers, stations and watchdogs, and the shutdown.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "nexa/nexa.h"

namespace nexa::op {

// True while a server holds the shared memory (NEXA_MEM or $NEXA_MEM_NAME).
bool ServerLoaded();

// Where a message goes: a driver by name, or the driver that serves a station.
struct Destination {
    std::string driver;
    int station = -1;
};

// Queues a message at the tail (or the head) of the driver's queue. Messages 9, 16 and 24 may
// carry their list (hasList); the driver then finds a handle in W2.
[[nodiscard]] int WriteMessage(const Destination& to, bool head, uint32_t kind, uint32_t w1,
                               uint32_t w2, bool hasList, std::span<const uint8_t> list);

struct ObjectRow {
    uint16_t number = 0;
    std::string pointId;
    uint8_t type = 0;
    uint8_t format = 0;  // 0 float, 1 long, 2 status, 3 word, 4 text
    int station = -1;
    FVAL value{};
    uint32_t status = 0;
    uint32_t julDay = 0;
    uint32_t timeOfDay = 0;
    std::string text;
    uint32_t updates = 0;
};
// Objects from number `from` on, at most `most` of them: the server sends up to 256 at a time,
// fewer where more would not fit in one reply.
[[nodiscard]] int ListObjects(uint16_t from, uint16_t most, std::vector<ObjectRow>& rows);

// What an object holds beyond its listing row.
struct ObjectDetail {
    uint32_t word = 0;
    uint16_t receipt = 0;
    bool hasInitial = false;
    DOINITUPD initial{};
    struct Limit {
        bool dynamic = false;
        DOLIMIT limit{};
    };
    std::vector<Limit> limits;  // ascending limit numbers
};
// Fetches the limits page by page, however many the object has.
[[nodiscard]] int ShowObject(uint16_t number, ObjectDetail& detail);

struct DriverRow {
    std::string name;
    uint32_t pid = 0;
    std::vector<uint16_t> stations;
    uint32_t queued = 0;
    uint32_t written = 0;
    uint32_t overflows = 0;
    uint16_t overallState = 0;
    std::string ftransName;
    uint32_t ftransLength = 0;
    int32_t ftransResult = 0;
    uint32_t ftransCount = 0;
};
[[nodiscard]] int ListDrivers(std::vector<DriverRow>& rows);

struct StationRow {
    uint16_t number = 0;
    std::string descr;
    uint8_t state = 0;
    std::string owner;
};
[[nodiscard]] int ListStations(std::vector<StationRow>& rows);

// The last station time a driver sent (DoDrvSetTime); NEXA_ERR_EMPTY before the first one.
[[nodiscard]] int StationTime(std::array<uint8_t, 12>& time);

struct WatchdogRow {
    std::string program;
    uint32_t pid = 0;
    uint32_t count = 0;
    uint32_t ageMs = 0;
};
[[nodiscard]] int ListWatchdogs(std::vector<WatchdogRow>& rows);

struct SeenRow {
    bool driver = true;
    std::string name;
    uint32_t pid = 0;
    uint8_t state = 0;  // 0 attached, 1 detached, 2 lost
    uint32_t sinceAttachMs = 0;
    uint32_t sinceLastMs = 0;
};
[[nodiscard]] int ListSeen(std::vector<SeenRow>& rows);

// Asks the server to stop; it answers first.
[[nodiscard]] int Shutdown();

// Forgets the connection of this process (the next call connects anew).
void Disconnect();

// Text of a result code.
const char* ResultText(int result);

}  // namespace nexa::op
