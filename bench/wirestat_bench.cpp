// Frames per second of the capture thread's accounting on a replayed file of minimum-size frames
// spread over many connections, beside the capture library's own reading and a tcpdump copy of
// the same file. Usage: wirestat_bench [FRAMES [CONNECTIONS [FILE]]].
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "adapter_monitor.h"
#include "capture_reader.h"
#include "capture_writer.h"
#include "kr/KrGranularity.h"

namespace {

constexpr uint32_t kMinimumFrame = 60;  // 64 on the wire with the frame check sequence
constexpr uint64_t kFramesPerSecondAtGigabit = 1488095;

// Connection c: 1,000 address pairs of 250 sources and 4 destinations, 50 port pairs each.
FrameSpec ConnectionFrame(uint32_t c) {
    const uint32_t p = c % 1000;
    FrameSpec frame;
    frame.bProtocol = c % 2 == 0 ? 6 : 17;
    frame.src = {10, 1, static_cast<uint8_t>(p % 250 / 100),
                 static_cast<uint8_t>(p % 250 % 100 + 1)};
    frame.dst = {10, 2, 0, static_cast<uint8_t>(p / 250 + 1)};
    frame.usSrcPort = static_cast<uint16_t>(1024 + c / 1000);
    frame.usDstPort = 80;
    frame.ulWireLength = kMinimumFrame;
    return frame;
}

// Frames visit the connections in a scattered order, as interleaved traffic does.
void WriteFile(const std::string& file, uint64_t cFrames, uint32_t cConnections) {
    CaptureWriter writer(file);
    if (!writer.Ok()) {
        std::fprintf(stderr, "wirestat_bench: cannot create %s\n", file.c_str());
        std::exit(1);
    }
    for (uint64_t i = 0; i < cFrames; ++i) {
        const uint32_t c = static_cast<uint32_t>(i * 7919 % cConnections);
        writer.Write(ConnectionFrame(c), 1767225600 + static_cast<int64_t>(i / 1000000),
                     static_cast<int32_t>(i % 1000000));
    }
}

PcapHandle OpenFile(const std::string& file) {
    char szError[PCAP_ERRBUF_SIZE];
    PcapHandle handle(pcap_open_offline(file.c_str(), szError));
    if (!handle) {
        std::fprintf(stderr, "wirestat_bench: %s\n", szError);
        std::exit(1);
    }
    return handle;
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The accounting as the capture thread does it, with a one-second update every time as many
// frames passed as a gigabit link carries in a second.
double Accounting(const std::string& file, int& cConnectionsSeen) {
    AdapterMonitor monitor("bench", "", 1000);
    PcapHandle handle = OpenFile(file);
    const auto start = std::chrono::steady_clock::now();
    uint64_t cFrames = 0;
    while (ReadFrame(handle.get(), monitor, nullptr) == ReadResult::Frame) {
        if (++cFrames % kFramesPerSecondAtGigabit == 0) monitor.OneSecondUpdate();
    }
    const double dSeconds = Seconds(start);
    cConnectionsSeen = monitor.ConnectionCount();
    return cFrames / dSeconds;
}

// Reading alone, for the share of the capture library in the figure above.
double ReadingOnly(const std::string& file) {
    PcapHandle handle = OpenFile(file);
    const auto start = std::chrono::steady_clock::now();
    uint64_t cFrames = 0;
    pcap_pkthdr* pHeader = nullptr;
    const u_char* pbData = nullptr;
    while (pcap_next_ex(handle.get(), &pHeader, &pbData) == 1) ++cFrames;
    return cFrames / Seconds(start);
}

// tcpdump -r FILE -w /dev/null as a whole process; 0 when it cannot be run.
double Tcpdump(const std::string& file, uint64_t cFrames) {
    const char* argv[] = {"tcpdump", "-r", file.c_str(), "-w", "/dev/null", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int rc =
        posix_spawnp(&pid, "tcpdump", &actions, nullptr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return 0;
    int status = 0;
    waitpid(pid, &status, 0);
    const double dSeconds = Seconds(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? cFrames / dSeconds : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const uint64_t cFrames = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 10000000;
    const uint32_t cConnections =
        argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 50000;
    const std::string file =
        argc > 3 ? argv[3] : "/tmp/wirestat_bench_" + std::to_string(getpid()) + ".pcap";
    if (cFrames == 0 || cConnections == 0 || cConnections > 50000) {
        std::fputs("usage: wirestat_bench [FRAMES [CONNECTIONS (1 to 50000) [FILE]]]\n", stderr);
        return 2;
    }
    KrGranularity::_AllocMem(16 * 1024 * 1024);
    WriteFile(file, cFrames, cConnections);

    int cSeen = 0;
    const double dAccounting = Accounting(file, cSeen);
    const double dReading = ReadingOnly(file);
    const double dTcpdump = Tcpdump(file, cFrames);
    if (argc <= 3) std::remove(file.c_str());

    std::printf("frames %llu, connections %d\n", static_cast<unsigned long long>(cFrames), cSeen);
    std::printf("accounting (read + 4 look-ups)  %12.0f frames/s  %s the goal of %llu\n",
                dAccounting, dAccounting >= kFramesPerSecondAtGigabit ? "meets" : "misses",
                static_cast<unsigned long long>(kFramesPerSecondAtGigabit));
    std::printf("reading only (pcap_next_ex)     %12.0f frames/s\n", dReading);
    std::printf("tcpdump -r FILE -w /dev/null    %12.0f frames/s\n", dTcpdump);
    return 0;
}
