// Starting and stopping the server, and the listings of its state.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "cli/cli.h"
#include "platform/process.h"
#include "platform/spawn.h"
#include "wire/endpoint.h"

namespace nexa::cli {
namespace {

// Upper bound on how long Start polls for the new server. With the 20 ms pause between polls, that
// is about 500 checks before Start gives up.
constexpr int kStartWaitMs = 10000;
// Upper bound on how long Shutdown waits for the server to unload. The failure message in Shutdown
// states 60 s, so it has to change together with this value.
constexpr int kShutdownWaitMs = 60000;

// A server counts as answering when a driver listing returns 0. The rows themselves are discarded.
// On failure op::Disconnect is called before Start polls again.
bool Answers() {
    std::vector<op::DriverRow> rows;
    bool answers = op::ListDrivers(rows) == 0;
    if (!answers) op::Disconnect();
    return answers;
}

// Maps the state byte of a seen row to text. 0 is attached, 1 is detached, and any other value,
// such as 2 or 255, prints as lost.
const char* SeenStateText(uint8_t state) {
    switch (state) {
        case 0:
            return "attached";
        case 1:
            return "detached";
        default:
            return "lost";
    }
}

}  // namespace

// Takes exactly one argument, the DO file. It is made absolute so that the path handed to nexad
// and printed here does not depend on this shell's working directory.
int Start(const Args& args) {
    if (args.size() != 1) return UsageError("start takes the DO file");
    std::filesystem::path project = std::filesystem::absolute(args[0]);
    if (!std::filesystem::is_regular_file(project)) {
        return Fail("no DO file " + project.string());
    }
    // Refuses to spawn a second daemon when shared memory is already loaded. The message names the
    // shared memory so the operator can find the clash.
    if (op::ServerLoaded()) return Fail("a server runs already (" + SharedMemoryName() + ")");
    std::string error;
    if (!PrepareDirectory(NexaDirectory(), error)) return Fail(error);
    // nexad is taken from the folder of the running nexa executable, not looked up through PATH.
    std::filesystem::path daemon = plat::RunningProgramPath().parent_path() / "nexad";
    std::filesystem::path log = NexaDirectory() / "nexad.log";
    auto pid = plat::SpawnProcess(daemon, {"--detach", "--log", log.string(), project.string()});
    if (!pid) return Fail("cannot start " + daemon.string());
    // Polls every 20 ms until the shared memory is loaded and a driver listing succeeds. Loading
    // alone is not enough, because the server may not answer calls yet.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (op::ServerLoaded() && Answers()) {
            std::printf("nexad %d serves %s (log %s)\n", static_cast<int>(*pid), project.c_str(),
                        log.c_str());
            return kOk;
        }
        // When a zero-timeout WaitProcess on the child returns true, the loop stops early, so
        // Start fails at once instead of waiting out the full 10 s.
        if (plat::WaitProcess(*pid, 0)) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Reached both on the deadline and on the early break. The log path points the operator at
    // nexad's own output.
    return Fail("the server did not start; see " + log.string());
}

// Finding no server is not an error here and returns kOk. Status, by contrast, returns kNoServer
// in the same case.
int Shutdown(const Args& args) {
    if (!args.empty()) return UsageError("shutdown takes no arguments");
    if (!op::ServerLoaded()) {
        std::printf("no server runs\n");
        return kOk;
    }
    // The order is: ask for shutdown, disconnect this client, then poll until the shared memory is
    // no longer loaded.
    int result = op::Shutdown();
    if (result != 0) return CallFailed("shutdown", result);
    op::Disconnect();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kShutdownWaitMs);
    while (op::ServerLoaded()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return Fail("the server did not stop within 60 s");
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::printf("server stopped\n");
    return kOk;
}

// The distinct exit code kNoServer (3 in the usage text) lets scripts tell "no server" apart from
// a failed call.
int Status(const Args& args) {
    if (!args.empty()) return UsageError("status takes no arguments");
    if (!op::ServerLoaded()) {
        std::printf("no server runs (%s)\n", SharedMemoryName().c_str());
        return kNoServer;
    }
    std::vector<op::DriverRow> drivers;
    int code = kOk;
    // On failure LoadDrivers returns false and leaves the exit code in code, which is passed
    // straight through.
    if (!LoadDrivers(drivers, code)) return code;
    std::printf("server loaded (%s), socket %s, %zu drivers attached\n", SharedMemoryName().c_str(),
                SocketPath().c_str(), drivers.size());
    return kOk;
}

int Drivers(const Args& args) {
    if (!args.empty()) return UsageError("drivers takes no arguments");
    std::vector<op::DriverRow> rows;
    int code = kOk;
    if (!LoadDrivers(rows, code)) return code;
    std::printf("%-16s %7s %7s %9s %9s %5s  %s\n", "driver", "pid", "queued", "written", "overflow",
                "state", "stations");
    for (const op::DriverRow& row : rows) {
        std::string stations;
        // Joins the station numbers with commas, so 3, 7 and 12 print as "3,7,12". A driver with
        // no stations gets an empty column.
        for (uint16_t s : row.stations)
            stations += (stations.empty() ? "" : ",") + std::to_string(s);
        std::printf("%-16s %7u %7u %9u %9u %5u  %s\n", row.name.c_str(), row.pid, row.queued,
                    row.written, row.overflows, row.overallState, stations.c_str());
        // The transfer line appears only once a driver has at least one file transfer counted. A
        // result of 0 prints as done, and any other value as aborted.
        if (row.ftransCount > 0) {
            std::printf("%-16s last file transfer '%s': %u bytes, %s (%u in all)\n", "",
                        row.ftransName.c_str(), row.ftransLength,
                        row.ftransResult == 0 ? "done" : "aborted", row.ftransCount);
        }
    }
    return kOk;
}

int Stations(const Args& args) {
    if (!args.empty()) return UsageError("stations takes no arguments");
    std::vector<op::StationRow> rows;
    int result = op::ListStations(rows);
    if (result != 0) return CallFailed("cannot list the stations", result);
    // The station time is 12 bytes, but only the first six are printed. When StationTime fails,
    // the line is skipped and the station listing still follows.
    std::array<uint8_t, 12> time{};
    if (op::StationTime(time) == 0) {
        std::printf("last station time: %02u-%02u-%02u %02u:%02u:%02u (year mod 100)\n", time[0],
                    time[1], time[2], time[3], time[4], time[5]);
    }
    std::printf("%7s %5s  %-16s %s\n", "station", "state", "driver", "description");
    for (const op::StationRow& row : rows) {
        // Stations without an owning driver show "-" in the driver column.
        std::printf("%7u %5u  %-16s %s\n", row.number, row.state,
                    row.owner.empty() ? "-" : row.owner.c_str(), row.descr.c_str());
    }
    return kOk;
}

// Prints one row per program that calls the watchdog. The last column is the age of its latest
// call in milliseconds.
int Watchdogs(const Args& args) {
    if (!args.empty()) return UsageError("watchdogs takes no arguments");
    std::vector<op::WatchdogRow> rows;
    int result = op::ListWatchdogs(rows);
    if (result != 0) return CallFailed("cannot list the watchdogs", result);
    std::printf("%-16s %7s %9s %12s\n", "program", "pid", "calls", "last (ms ago)");
    for (const op::WatchdogRow& row : rows) {
        std::printf("%-16s %7u %9u %12u\n", row.program.c_str(), row.pid, row.count, row.ageMs);
    }
    return kOk;
}

int Seen(const Args& args) {
    if (!args.empty()) return UsageError("seen takes no arguments");
    std::vector<op::SeenRow> rows;
    int result = op::ListSeen(rows);
    if (result != 0) return CallFailed("cannot list the clients", result);
    std::printf("%-11s %-16s %7s %-9s %14s %14s\n", "kind", "name", "pid", "state", "attached (s)",
                "last seen (s)");
    for (const op::SeenRow& row : rows) {
        // Millisecond ages are shown as seconds with one decimal, so 1234 ms prints as 1.2. The
        // driver flag picks between the kinds driver and application.
        std::printf("%-11s %-16s %7u %-9s %14.1f %14.1f\n", row.driver ? "driver" : "application",
                    row.name.c_str(), row.pid, SeenStateText(row.state), row.sinceAttachMs / 1000.0,
                    row.sinceLastMs / 1000.0);
    }
    return kOk;
}

}  // namespace nexa::cli
