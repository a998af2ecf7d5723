// Accounting of replayed capture files through the capture path, second by second, and the
// period's report.
#include <gtest/gtest.h>

#include "MemStream.h"
#include "TempDir.h"
#include "adapter_monitor.h"
#include "capture_reader.h"
#include "capture_writer.h"

namespace {

// Base second of every replayed frame; each frame's second is added to it, so only the offsets
// matter to the rates.
constexpr int64_t kT0 = 1767225600;
const SYSTEMTIME kReportTime{2026, 1, 4, 1, 12, 34, 0, 0};

// Closes a second on the monitor whenever a frame of a later second comes, as the main thread's
// one-second update would.
class SecondStepper : public FramePacer {
public:
    explicit SecondStepper(AdapterMonitor& monitor) : _monitor(monitor) {}
    // The first frame only fixes the current second. A later frame runs OneSecondUpdate once per
    // elapsed second, so a jump of two seconds also closes the empty second between them.
    void Await(const timeval& tv) override {
        if (_llSecond < 0) _llSecond = tv.tv_sec;
        for (; _llSecond < tv.tv_sec; ++_llSecond) _monitor.OneSecondUpdate();
    }

private:
    AdapterMonitor& _monitor;
    int64_t _llSecond = -1;
};

class Accounting : public TempDirTest {
protected:
    // Replays the frames (each with its second after kT0) and closes the last second.
    void Replay(const std::vector<std::pair<int, FrameSpec>>& frames) {
        const auto file = dir_ / "frames.pcap";
        {
            CaptureWriter writer(file);
            ASSERT_TRUE(writer.Ok());
            // Counts up over all frames, so frames within one second get distinct, increasing
            // microseconds.
            int nMicro = 0;
            for (const auto& [nSecond, frame] : frames)
                writer.Write(frame, kT0 + nSecond, ++nMicro);
        }
        char szError[PCAP_ERRBUF_SIZE];
        PcapHandle handle(pcap_open_offline(file.c_str(), szError));
        ASSERT_TRUE(handle) << szError;
        SecondStepper stepper(monitor_);
        // Reads until ReadFrame reports anything but a frame, such as the end of the file.
        while (ReadFrame(handle.get(), monitor_, &stepper) == ReadResult::Frame) {
        }
        // No later frame closes the last second, so it is closed here.
        monitor_.OneSecondUpdate();
    }

    std::string Report(const ReportLimits& limits) {
        MemStream console;
        RingLog log(console.get(), 1 << 20);
        monitor_.WriteReport(3, kReportTime, limits, log);
        return console.Text();
    }

    // The third argument is the link speed in Mbit/s, and the limit percentages are taken of it.
    AdapterMonitor monitor_{"eth0", "", 100};
};

// Zero limits let every entry reach its limit, so every line is written.
const ReportLimits kEverything{0, 0, 0};

FrameSpec Tcp(uint32_t ulLength) {
    return {.bProtocol = 6,
            .src = {10, 0, 0, 1},
            .dst = {10, 0, 0, 2},
            .usSrcPort = 1000,
            .usDstPort = 80,
            .ulWireLength = ulLength};
}

// Rates use 2^20 bits per Mbit: 1514 × 8 / 1,048,576 = 0.011551 and twice that is 0.023102. The
// average over three seconds is (0.011551 + 0.023102 + 0) / 3 = 0.011551, and the empty third
// second gives min=0.
TEST_F(Accounting, RatesPerSecondGiveMinMaxAverageOfTheWireLength) {
    // 1514 bytes in the first second, twice that in the second, nothing in the third; only 64
    // bytes of each frame were captured.
    Replay({{0, Tcp(1514)}, {1, Tcp(1514)}, {1, Tcp(1514)}, {2, Tcp(0)}});
    EXPECT_EQ(Report(kEverything),
              "3. 2026-01-01 12:34 (Mbit/s) min=0.000000 max=0.023102 avg=0.011551\r\n"
              "    Source: 10.0.0.1: (Mbit/s) min=0.000000 max=0.023102 avg=0.011551\r\n"
              "    Dest: 10.0.0.2: (Mbit/s) min=0.000000 max=0.023102 avg=0.011551\r\n"
              "    10.0.0.1 -> 10.0.0.2: (Mbit/s) min=0.000000 max=0.023102 avg=0.011551\r\n"
              "    TCP: 10.0.0.1:1000 -> 10.0.0.2:80  (Mbit/s) min=0.000000 max=0.023102 "
              "avg=0.011551\r\n");
}

TEST_F(Accounting, AnAddressReachingTheLimitIsReportedOneJustBelowIsNot) {
    // 655,360 bytes in a second are 5.0 Mbit/s, 5 % of the 100 Mbit/s link; 654,049 are 4.99.
    FrameSpec at{
        .bProtocol = 17, .src = {10, 0, 0, 5}, .dst = {10, 0, 0, 9}, .ulWireLength = 65536};
    FrameSpec below = at;
    below.src = {10, 0, 0, 4};
    std::vector<std::pair<int, FrameSpec>> frames;
    for (int i = 0; i < 10; ++i) frames.push_back({0, at});
    for (int i = 0; i < 9; ++i) frames.push_back({0, below});
    below.ulWireLength = 654049 - 9 * 65536;
    frames.push_back({0, below});
    frames.push_back({1, Tcp(0)});
    Replay(frames);
    EXPECT_EQ(Report({5, 100, 100}),
              "3. 2026-01-01 12:34 (Mbit/s) min=0.000000 max=9.989998 avg=4.994999\r\n"
              "    Source: 10.0.0.5: (Mbit/s) min=0.000000 max=5.000000 avg=2.500000\r\n"
              "    Dest: 10.0.0.9: (Mbit/s) min=0.000000 max=9.989998 avg=4.994999\r\n");
}

TEST_F(Accounting, OnlyIpv4FramesMakeEntriesIcmpWithoutPorts) {
    FrameSpec icmp{
        .bProtocol = 1, .src = {192, 168, 1, 2}, .dst = {8, 8, 4, 4}, .ulWireLength = 98};
    FrameSpec arp{
        .usEtherType = 0x0806, .src = {1, 1, 1, 1}, .dst = {2, 2, 2, 2}, .ulWireLength = 60};
    FrameSpec ipv6 = arp;
    ipv6.usEtherType = 0x86DD;
    FrameSpec runt = Tcp(20);
    Replay({{0, icmp}, {0, arp}, {0, ipv6}, {0, runt}});
    // All four frames (238 bytes) count for the adapter, only the ping makes entries.
    EXPECT_EQ(Report(kEverything),
              "3. 2026-01-01 12:34 (Mbit/s) min=0.001816 max=0.001816 avg=0.001816\r\n"
              "    Source: 192.168.1.2: (Mbit/s) min=0.000748 max=0.000748 avg=0.000748\r\n"
              "    Dest: 8.8.4.4: (Mbit/s) min=0.000748 max=0.000748 avg=0.000748\r\n"
              "    192.168.1.2 -> 8.8.4.4: (Mbit/s) min=0.000748 max=0.000748 avg=0.000748\r\n"
              "    ???: 192.168.1.2:0 -> 8.8.4.4:0  (Mbit/s) min=0.000748 max=0.000748 "
              "avg=0.000748\r\n");
}

// Seconds without traffic alone leave the adapter's report empty.
TEST_F(Accounting, AnAdapterWithoutTrafficWritesNoBlock) {
    for (int i = 0; i < 3; ++i) monitor_.OneSecondUpdate();
    EXPECT_EQ(Report(kEverything), "");
}

// The second with the capture error still counted a 1514-byte frame. It is left out entirely, so
// min, max and avg all stay at the one good second's 0.011551 instead of doubling the max.
TEST_F(Accounting, AFailedCaptureLeavesItsSecondOut) {
    Replay({{0, Tcp(1514)}});
    monitor_.CountFrame({}, 1514);
    monitor_.MarkCaptureError();
    monitor_.OneSecondUpdate();
    const std::string report = Report(kEverything);
    EXPECT_EQ(report.substr(0, report.find("\r\n")),
              "3. 2026-01-01 12:34 (Mbit/s) min=0.011551 max=0.011551 avg=0.011551");
}

TEST_F(Accounting, FramesTheKernelDroppedAreShownUnderTheAdapterLine) {
    Replay({{0, Tcp(1514)}});
    // Drop counts add up, 4 + 3 = 7. The 100 % limits keep every entry line out, so the dropped
    // line alone follows the adapter line.
    monitor_.AddDroppedFrames(4);
    monitor_.AddDroppedFrames(3);
    const std::string report = Report({100, 100, 100});
    EXPECT_EQ(report.substr(report.find("\r\n") + 2), "    Dropped frames: 7\r\n");
    // Resetting clears the dropped count, so the next report has no dropped line.
    monitor_.ResetStatistics();
    Replay({{0, Tcp(1514)}});
    EXPECT_EQ(Report({100, 100, 100}).find("Dropped"), std::string::npos);
}

}  // namespace
