// Busgate under a flood: 8 PLC stations on one virtual bus send value telegrams to the driver as
// fast as it takes them, through a private nexad. Measures telegrams per second from the bus into
// the server and the latency from a station's send to the server's value (the server stamps each
// update with its clock; the value carries the telegram's number, whose send time the bench kept).
// Usage: busgate_bench [TELEGRAMS_PER_STATION]
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "BusgateConfig.h"
#include "linkcore/fdl_rb.h"
#include "linkcore/linkcore.h"
#include "nexa/nexa.h"
#include "nexa/nexa_operator.h"

namespace {

using Clock = std::chrono::system_clock;

// Each of the eight stations runs on its own thread and owns one server station, one object and
// one SAP; the object listings, the watcher's seen vector and the final checks all span this many
// objects.
constexpr int kStations = 8;
// The driver's address is written in four places: OwnAddress in the config, linkcore.conf, the
// first byte of each telegram, and the remote address of each request block.
constexpr uint8_t kDriverAddress = 2;
// Station index s (0-based) maps to bus address kFirstStation + s and to config slot s + 1, so
// index 3 is address 14 in slot 4.
constexpr uint8_t kFirstStation = 11;    // bus addresses 11..18, server stations 1..8
// Station index s reports on object kFirstObject + s, so index 7 uses object 1008. The watcher
// recovers s by subtracting kFirstObject.
constexpr uint16_t kFirstObject = 1001;  // one object per station

// Uses the system clock in milliseconds since the epoch, so it can be compared with the server's
// stamp once the watcher converts that stamp to the same scale.
int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
        .count();
}

// The project the server loads has a header, kStations stations, then one float object per station
// numbered from kFirstObject, for example "object 1001 V1 type=3 format=float station=1".
void WriteProject(const std::filesystem::path& file) {
    std::ofstream out(file);
    out << "NEXA-DO 1\n";
    for (int s = 1; s <= kStations; ++s) out << "station " << s << " \"PLC " << s << "\"\n";
    for (int s = 1; s <= kStations; ++s) {
        out << "object " << kFirstObject + s - 1 << " V" << s
            << " type=3 format=float station=" << s << "\n";
    }
}

// Fills the driver's config, encodes it into the fixed-size binary Busgate.CFG in dir, and writes
// linkcore.conf with the bus name bench and the driver address.
void WriteConfig(const std::filesystem::path& dir) {
    BusgateConfig config;
    config.OwnAddress = kDriverAddress;
    config.BoardLetter[0] = 'A';
    config.AliveInterval = 10;
    config.MaxRepeat = 3;
    config.RepeatDelay = 10;
    config.PlcCount = kStations;
    config.SapsPerPlc = 1;
    config.ReceiveRingSize = 262144;
    config.TransmitRingSize = 65536;
    // StationAddress is indexed by server station from 1 and StationList from 0, so s = 1 puts
    // address 11 into both StationAddress[1] and StationList[0].
    for (int s = 1; s <= kStations; ++s) {
        config.StationAddress[s] = static_cast<uint8_t>(kFirstStation + s - 1);
        config.StationList[s - 1] = static_cast<uint8_t>(kFirstStation + s - 1);
    }
    uint8_t abFile[kBusgateConfigSize];
    EncodeBusgateConfig(config, abFile);
    std::ofstream(dir / "Busgate.CFG", std::ios::binary)
        .write(reinterpret_cast<const char*>(abFile), sizeof abFile);
    // The bus name bench is the same one each station uses in the name it opens,
    // fdl:bench:<address>.
    std::ofstream(dir / "linkcore.conf") << "/CP_L2_1:/FLC bench " << int{kDriverAddress} << "\n";
}

// Forks a child that takes stdin from /dev/null and writes stdout to log, then execs args[0] with
// all of args as argv. If execv returns, the child leaves through _Exit(127) and runs none of the
// parent's atexit handlers. The parent gets the child's pid, or -1 if fork failed.
pid_t Start(const std::vector<std::string>& args, const std::filesystem::path& log) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        freopen("/dev/null", "r", stdin);
        freopen(log.c_str(), "w", stdout);
        execv(argv[0], argv.data());
        std::_Exit(127);
    }
    return pid;
}

// Returns true only when the server is loaded, the driver listing succeeds, and one row is named
// BUSGATE. A failed query drops the connection before returning false.
bool DriverAttached() {
    std::vector<nexa::op::DriverRow> rows;
    if (!nexa::op::ServerLoaded() || nexa::op::ListDrivers(rows) != 0) {
        nexa::op::Disconnect();
        return false;
    }
    return std::any_of(rows.begin(), rows.end(), [](const auto& r) { return r.name == "BUSGATE"; });
}

// Polls up to nTenthsOfSeconds times, 100 ms apart, so 100 means about 10 seconds. It returns true
// as soon as the condition holds and false after the last sleep, with no final check.
bool WaitFor(bool (*condition)(), int nTenthsOfSeconds) {
    for (int i = 0; i < nTenthsOfSeconds; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// One station: value telegrams (block type 5, one record) for its object with the values 1..n,
// each sent with acknowledge to its SAP and sent again while the driver has no receive resource.
struct Station {
    // The 0-based index fixes this station's bus address, its object number and its SAP (index +
    // 5).
    int index = 0;
    // Time of the first send of telegram k, read by the watcher while the station runs.
    std::unique_ptr<std::atomic<int64_t>[]> sentMs;
    // Counts the repeats made after FDL_LS_RR answers. It is summed in main once the threads are
    // joined.
    long resends = 0;
    // Set when the open fails, a send or receive fails, the answer is empty, or the status is
    // neither OK nor RR. Once set, the loop stops.
    bool failed = false;

    // Sends k = 1..n one at a time. Each request waits for its own answer, and a telegram is
    // repeated until it is accepted, so telegram k + 1 never leaves before k is acknowledged. The
    // handle is closed on every path after a successful open.
    void Run(long n) {
        const uint8_t address = static_cast<uint8_t>(kFirstStation + index);
        const std::string name = "fdl:bench:" + std::to_string(address);
        int handle = SCP_open(name.c_str());
        if (handle < 0) {
            failed = true;
            return;
        }
        uint8_t block[FDL_RB_SIZE];
        for (long k = 1; k <= n && !failed; ++k) {
            // The 18 bytes hold the driver address, the station address and k's low byte, then 5
            // at offset 6, the object number big-endian at offsets 10–11 and k big-endian at
            // offsets 12–15. For station index 2 and k = 300, the object bytes are 0x03 0xEB and
            // the value bytes are 0 0 0x01 0x2C.
            const uint8_t telegram[] = {kDriverAddress,
                                        address,
                                        static_cast<uint8_t>(k),
                                        0,
                                        0,
                                        0,
                                        5,
                                        0,
                                        12,
                                        8,
                                        static_cast<uint8_t>((kFirstObject + index) >> 8),
                                        static_cast<uint8_t>(kFirstObject + index),
                                        static_cast<uint8_t>(k >> 24),
                                        static_cast<uint8_t>(k >> 16),
                                        static_cast<uint8_t>(k >> 8),
                                        static_cast<uint8_t>(k),
                                        0,
                                        0};
            // The block is rebuilt on every pass because the receive below overwrites it with the
            // answer.
            for (;;) {
                FdlInitBlock(block, FDL_OPCODE_REQUEST, FDL_SDA, FDL_RB_DATA_AREA);
                // With the 18-byte telegram this sets 34 here, and 22 as the send length below.
                FdlPut16(block, FDL_RB_LENGTH, sizeof telegram + 16);
                // Station 0 uses SAP 5 and station 7 uses SAP 12, on both the source and the
                // destination side.
                block[FDL_RB_SSAP] = static_cast<uint8_t>(index + 5);
                block[FDL_RB_DSAP] = static_cast<uint8_t>(index + 5);
                block[FDL_RB_REM_ADD] = kDriverAddress;
                block[FDL_RB_SEND_LENGTH] = sizeof telegram + 4;
                block[FDL_RB_DATA1] = 12;
                std::memcpy(block + FDL_RB_TELEGRAM, telegram, sizeof telegram);
                // Only the first send of k is stamped, so waiting through RR repeats counts toward
                // its latency. The watcher reads this slot from its own thread, hence the atomic.
                if (sentMs[k].load() == 0) sentMs[k] = NowMs();
                uint16_t length = 0;
                if (SCP_send(handle, FDL_RB_SIZE, block) != 0 ||
                    SCP_receive(handle, 1000, &length, FDL_RB_SIZE, block) != 0 || length == 0) {
                    failed = true;
                    break;
                }
                const uint16_t status = FdlGet16(block, FDL_RB_LINK_STATUS);
                // OK ends this telegram. RR counts a resend and retries after 200 µs. Any other
                // status marks the station failed.
                if (status == FDL_LS_OK) break;
                if (status != FDL_LS_RR) {
                    failed = true;
                    break;
                }
                ++resends;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        }
        SCP_close(handle);
    }
};

}  // namespace

int main(int argc, char** argv) {
    // Defaults to 2500. A non-numeric argument makes atol return 0, which is rejected.
    const long n = argc > 1 ? std::atol(argv[1]) : 2500;
    if (n <= 0) {
        std::fputs("usage: busgate_bench [TELEGRAMS_PER_STATION]\n", stderr);
        return 2;
    }
    // mkdtemp fills in the XXXXXX in place. Everything the run writes lives under dir, which is
    // removed at the end.
    char pattern[] = "/tmp/busgate-bench-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::filesystem::path dir = pattern;
    // Including the pid makes the shared-memory name distinct per run. It is unlinked at exit with
    // a leading slash.
    const std::string memory = "busgate-bench-" + std::to_string(getpid());
    // The variables are set before any fork, so the server, the driver and this process's own
    // nexa::op calls all see the same directories and memory name.
    setenv("NEXA_DIR", (dir / "nexa").c_str(), 1);
    setenv("NEXA_MEM_NAME", memory.c_str(), 1);
    setenv("FDLBUS_DIR", (dir / "bus").c_str(), 1);
    setenv("TESSERA_DIR", dir.c_str(), 1);
    setenv("LINKCORE_CONF", (dir / "linkcore.conf").c_str(), 1);
    WriteProject(dir / "bench.do");
    WriteConfig(dir);

    const pid_t server =
        Start({NEXAD_PATH, "--log", (dir / "nexad.log").string(), (dir / "bench.do").string()},
              dir / "nexad.out");
    pid_t driver = -1;
    int code = 1;
    // Waits about 10 s for the server. Only then is the driver started, with another 10 s for it
    // to appear in the driver listing.
    if (WaitFor(
            +[] { return nexa::op::ServerLoaded(); }, 100)) {
        driver = Start({BUSGATE_PATH}, dir / "busgate.out");
        if (!WaitFor(DriverAttached, 100)) {
            std::fputs("busgate_bench: the driver did not attach\n", stderr);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));  // receivers armed
            std::vector<Station> stations(kStations);
            for (int s = 0; s < kStations; ++s) {
                stations[s].index = s;
                // The array has n + 1 slots so that telegram k indexes it directly. make_unique
                // value-initializes the atomics to 0, which Run reads as "not yet sent".
                stations[s].sentMs = std::make_unique<std::atomic<int64_t>[]>(size_t(n) + 1);
            }
            std::atomic<bool> done{false};
            std::vector<int64_t> latencies;
            // The watcher lists the objects every 2 ms and takes each new value as one sample.
            std::thread watcher([&] {
                std::vector<uint32_t> seen(kStations, 0);
                while (!done.load()) {
                    std::vector<nexa::op::ObjectRow> rows;
                    if (nexa::op::ListObjects(kFirstObject, kStations, rows) == 0) {
                        for (const auto& row : rows) {
                            // An object number below kFirstObject wraps around as size_t and is
                            // dropped by the s >= kStations test.
                            const size_t s = row.number - kFirstObject;
                            const uint32_t k = row.value.atfPairs[1].ulData;
                            // Skips values already seen, zero, or beyond n. Values that arrive and
                            // are overwritten between two polls give no sample, so there is at
                            // most one sample per object per poll.
                            if (s >= kStations || k == seen[s] || k == 0 || k > uint32_t(n))
                                continue;
                            seen[s] = k;
                            const int64_t sent = stations[s].sentMs[k];
                            // Day 2440588 is the Unix epoch as a Julian day. Days are scaled to
                            // milliseconds and timeOfDay is added as milliseconds, so day 2440589
                            // with timeOfDay 500 gives 86400500.
                            const int64_t applied =
                                (int64_t{row.julDay} - 2440588) * 86400000 + row.timeOfDay;
                            // Only the watcher touches latencies until it is joined; main reads it
                            // afterwards.
                            latencies.push_back(applied - sent);
                        }
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
            });
            // A steady clock times the throughput, while latency uses the system clock shared with
            // the server's stamps.
            const auto start = std::chrono::steady_clock::now();
            std::vector<std::thread> threads;
            for (int s = 0; s < kStations; ++s) {
                // Each thread takes s by value and stations by reference. The vector is not
                // resized after this point, so the references stay valid.
                threads.emplace_back([&, s] { stations[s].Run(n); });
            }
            for (auto& t : threads) t.join();
            // Every station's last value has reached the server once all updates are counted.
            bool complete = false;
            std::vector<nexa::op::ObjectRow> rows;
            // Up to 500 listings, 2 ms apart, wait for every object's update count to reach n. The
            // rows of the last listing feed the totals below.
            for (int i = 0; i < 500 && !complete; ++i) {
                rows.clear();
                complete = nexa::op::ListObjects(kFirstObject, kStations, rows) == 0 &&
                           std::all_of(rows.begin(), rows.end(),
                                       [&](const auto& row) { return row.updates >= uint32_t(n); });
                if (!complete) std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // The measured time includes this drain wait, so the rate counts telegrams that
            // reached the server.
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            // The watcher sees done at the top of its next loop and stops. Values applied after
            // its last listing give no sample.
            done = true;
            watcher.join();
            long resends = 0;
            bool failed = false;
            for (const auto& s : stations) {
                resends += s.resends;
                failed = failed || s.failed;
            }
            uint64_t updates = 0;
            bool exact = true;
            for (const auto& row : rows) {
                updates += row.updates;
                // Exact needs each object to have exactly n updates and to end on value n; a lost
                // or doubled telegram changes the count.
                exact = exact && row.updates == uint32_t(n) &&
                        row.value.atfPairs[1].ulData == uint32_t(n);
            }
            std::sort(latencies.begin(), latencies.end());
            const auto pct = [&](size_t p) {
                // The index is (size − 1) · p / 100. With 1000 samples, p = 99 gives 989 and p =
                // 100 gives the last sample. An empty list gives −1.
                return latencies.empty() ? -1 : latencies[(latencies.size() - 1) * p / 100];
            };
            std::printf(
                "busgate_bench: %d stations x %ld value telegrams on one bus in %.3f s = %.0f "
                "telegrams/s; %llu updates at the server (%s), %ld resends for want of a "
                "receive resource%s\n",
                kStations, n, seconds, kStations * n / seconds,
                static_cast<unsigned long long>(updates),
                exact ? "each value exactly once" : "LOST OR DOUBLED", resends,
                failed ? ", A STATION FAILED" : "");
            std::printf(
                "busgate_bench: latency send -> server value over %zu samples: median %lld ms, "
                "p99 %lld ms, max %lld ms\n",
                latencies.size(), static_cast<long long>(pct(50)), static_cast<long long>(pct(99)),
                static_cast<long long>(pct(100)));
            // Exits with 0 only when every value arrived exactly once, no station failed, and the
            // drain completed.
            code = exact && !failed && complete ? 0 : 1;
        }
    } else {
        std::fputs("busgate_bench: the server did not start\n", stderr);
    }
    // Cleanup drops this process's connection, terminates and reaps the driver (if one was
    // started) and then the server, removes the shared memory, and deletes dir.
    nexa::op::Disconnect();
    if (driver > 0) {
        kill(driver, SIGTERM);
        waitpid(driver, nullptr, 0);
    }
    kill(server, SIGTERM);
    waitpid(server, nullptr, 0);
    shm_unlink(("/" + memory).c_str());
    std::filesystem::remove_all(dir);
    return code;
}
