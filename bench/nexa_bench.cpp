// Throughput and latency of a private nexad: one driver process pushes DoDrvSetValue updates for
// 10,000 objects; then the median round trip of a DoGetValue query.
// Usage: nexa_bench [UPDATES] [QUERIES]
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "nexa/nexa.h"
#include "nexa/nexa_operator.h"

namespace {

using Clock = std::chrono::steady_clock;
// Updates and queries both cycle over object numbers 1..kObjects.
constexpr int kObjects = 10000;

// Writes one station with float objects 1..kObjects, for example "object 7 P7 type=3 format=float
// station=1".
void WriteProject(const std::filesystem::path& file) {
    std::ofstream out(file);
    out << "NEXA-DO 1\nstation 1 \"Bench\"\n";
    for (int i = 1; i <= kObjects; ++i) {
        out << "object " << i << " P" << i << " type=3 format=float station=1\n";
    }
}

// Up to 500 tries, 10 ms apart, give about 5 s. A failed try drops the connection before the next.
bool WaitForServer() {
    for (int i = 0; i < 500; ++i) {
        std::vector<nexa::op::DriverRow> rows;
        if (nexa::op::ServerLoaded() && nexa::op::ListDrivers(rows) == 0) return true;
        nexa::op::Disconnect();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The driver's side, in a process of its own: pushes the updates, then waits for the server to
// have applied them all (a synchronous call answers only after the posted ones before it).
int PushUpdates(long updates) {
    // The same array is passed to both connect and disconnect.
    const uint16_t stations[] = {1, 0};
    if (DosvConnectDrvEx("BENCH", "", stations, 0) != 0) return 1;
    FVAL value{};
    value.ulCount = 2;
    auto start = Clock::now();
    for (long i = 0; i < updates; ++i) {
        value.atfPairs[0] = {NEXA_TAG_FLOAT, static_cast<uint32_t>(i)};
        value.atfPairs[1] = {NEXA_TAG_LONG, static_cast<uint32_t>(i)};
        // The object number cycles, so update i = 10000 goes to object 1 again. A nonzero answer
        // makes the child exit with 1.
        if (DoDrvSetValue(static_cast<OBJNUM>(i % kObjects + 1), &value, {0, 0}) != 0) return 1;
    }
    uint32_t count = 0;
    // The clock stops after this synchronous call, so the rate covers the server applying the
    // updates, not only posting them.
    if (DrvQueryQueue(&count) != 0) return 1;
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("updates: %ld DoDrvSetValue over %d objects in %.3f s = %.0f updates/s\n", updates,
                kObjects, seconds, updates / seconds);
    return DosvDisconnectDrv(stations) == 0 ? 0 : 1;
}

void MeasureQueries(long queries) {
    std::vector<double> micros;
    micros.reserve(static_cast<size_t>(queries));
    FVAL value{};
    for (long i = 0; i < queries; ++i) {
        auto start = Clock::now();
        DoGetValue(static_cast<OBJNUM>(i % kObjects + 1), &value);
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(micros.begin(), micros.end());
    // The median is at size / 2 and the 99th percentile at size · 99 / 100. For 20000 queries
    // those are 10000 and 19800. queries > 0 guarantees the vector is not empty.
    std::printf("queries: %ld DoGetValue, round trip median %.1f us, 99th percentile %.1f us\n",
                queries, micros[micros.size() / 2], micros[micros.size() * 99 / 100]);
}

}  // namespace

int main(int argc, char** argv) {
    long updates = argc > 1 ? std::atol(argv[1]) : 1000000;
    long queries = argc > 2 ? std::atol(argv[2]) : 20000;
    if (updates <= 0 || queries <= 0) {
        std::fputs("usage: nexa_bench [UPDATES] [QUERIES]\n", stderr);
        return 2;
    }
    char pattern[] = "/tmp/nexa-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    std::filesystem::path dir = pattern;
    std::string memory = "nexa-bench-" + std::to_string(getpid());
    setenv("NEXA_DIR", (dir / "run").c_str(), 1);
    setenv("NEXA_MEM_NAME", memory.c_str(), 1);
    WriteProject(dir / "bench.do");

    // The child execs nexad with the log path and project file. It exits with 127 if the exec
    // fails.
    pid_t server = fork();
    if (server == 0) {
        execl(NEXAD_PATH, "nexad", "--log", (dir / "nexad.log").c_str(), (dir / "bench.do").c_str(),
              nullptr);
        std::_Exit(127);
    }
    int code = 1;
    if (WaitForServer()) {
        // Disconnecting before the fork means the driver child starts without the connection
        // opened while waiting.
        nexa::op::Disconnect();
        pid_t driver = fork();
        if (driver == 0) {
            int result = PushUpdates(updates);
            // _Exit does not flush stdio, so the rate line is flushed first; otherwise it could be
            // lost when stdout is a file or pipe.
            std::fflush(stdout);
            std::_Exit(result);
        }
        int status = 0;
        waitpid(driver, &status, 0);
        // A driver that was killed, rather than exiting, counts as failure 1.
        code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
        // Queries run in this process, after the driver has disconnected and exited.
        if (code == 0) MeasureQueries(queries);
    } else {
        std::fputs("nexa_bench: the server did not start\n", stderr);
    }
    // Cleanup drops the connection, terminates and reaps the server, removes its shared memory,
    // and deletes dir.
    nexa::op::Disconnect();
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    shm_unlink(("/" + memory).c_str());
    std::filesystem::remove_all(dir);
    return code;
}
