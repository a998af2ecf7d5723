// The console line and the minute report, stepped through with a clock the test moves.
#include "cpu_monitor.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

#include "MemStream.h"
#include "TempDir.h"
#include "TestProcess.h"

namespace {

// Nanoseconds per millisecond, used to convert the scripted busy times and the one-second steps.
constexpr uint64_t kNsPerMs = 1000000;

// Time moves only when the test sets tick or Sleep adds to it, so a minute passes in one
// assignment.
class TestClock : public MonitorClock {
public:
    uint32_t TickCount() override { return tick; }
    void Sleep(uint32_t ulMilliseconds) override { tick += ulMilliseconds; }
    // The third field is the day of the week, which the report stamp does not print; the stamp
    // uses year, month, day, hour and minute.
    SYSTEMTIME UtcNow() override { return SYSTEMTIME{2026, 12, 1, 14, 6, 31, 5, 0}; }

    uint32_t tick = 0;
};

// Processes that use a set share of one processor while the test advances time.
class ScriptedProcesses : public procinfo::ProcessSource {
public:
    // busyMsPerSecond is the share of one second: 50 is 5 percent and 500 is 50 percent.
    struct Process {
        std::string name;
        uint64_t busyMsPerSecond;
        uint64_t cpuNs = 0;
    };

    // Processes are listed in pid order because they are kept in a map.
    std::vector<procinfo::ProcessEntry> ListProcesses() const override {
        std::vector<procinfo::ProcessEntry> list;
        for (const auto& [pid, process] : processes) list.push_back({pid, process.name});
        return list;
    }
    // at() throws for a pid that is not scripted.
    std::optional<uint64_t> CpuTimeNs(uint32_t pid) const override {
        return processes.at(pid).cpuNs;
    }
    uint64_t NowNs() const override { return nowNs; }

    // Each call adds one second of wall time and each process's busy time for that second.
    void AdvanceSecond() {
        nowNs += 1000 * kNsPerMs;
        for (auto& [pid, process] : processes) process.cpuNs += process.busyMsPerSecond * kNsPerMs;
    }

    std::map<uint32_t, Process> processes;
    uint64_t nowNs = 0;
};

class CpuMonitorTest : public TempDirTest {
protected:
    std::string Log() { return ReadWholeFile(dir_ / "Cpuwatch.log"); }

    TestClock clock_;
    MemStream console_;
};

// Longer than the 64 characters the log keeps, so the console and the log show the name
// differently.
const std::string kLongName(70, 'n');

TEST_F(CpuMonitorTest, ConsoleShowsFromFivePercentAndTheMinuteReportSkipsIdleProcesses) {
    ScriptedProcesses source;
    source.processes = {
        {1, {"alpha", 50}}, {2, {"beta", 49}}, {3, {kLongName, 500}}, {4, {"idle", 0}}};
    RingLog log(console_.get(), CpuMonitor::kLogLimit);
    MyPsapi psapi(log, console_.get(), source);
    log.OpenLog(dir_ / "Cpuwatch.log");
    CpuMonitor monitor(clock_, psapi, log, console_.get(), true);
    monitor.Start();

    // The first sample of each process is 0, which is why every min in the report is 0.0.
    monitor.Step();  // first sight: starting points only
    source.AdvanceSecond();
    clock_.tick = 1000;
    monitor.Step();
    source.AdvanceSecond();
    clock_.tick = 60000;
    // The tick reaches the 60000 ms period, so this pass reports. Alpha's samples are 0, 5 and 5,
    // giving max 5.0 and avg 3.3. Beta reaches 4.9, below the 5 percent console threshold. Idle
    // has only zeros and is skipped.
    monitor.Step();  // the report pass samples too

    // The log output also appears on the console, because the RingLog was given the console as
    // well.
    const std::string report =
        "2026-12-14 06:31\r\n"
        "alpha(1)\tmin=0.0 max=5.0 avg=3.3\r\n"
        "beta(2)\tmin=0.0 max=4.9 avg=3.3\r\n" +
        kLongName.substr(0, 64) + "(3)\tmin=0.0 max=50.0 avg=33.3\r\n" + "\r\n";
    EXPECT_EQ(console_.Text(),
              "actual:           \r"
              "actual:  alpha(1):  5% " +
                  kLongName +
                  "(3): 50%          \r"
                  "\r\n" +
                  report);
    EXPECT_EQ(Log(), "===BOF===\r\n" + report + "===EOF===\r\n");
}

// The first report covers samples 0 and 20 for alpha (avg 10.0) and skips beta, which is all
// zeros. After the reset, alpha's only sample is 0 and it drops out, while beta's single 10
// percent sample becomes min, max and avg.
TEST_F(CpuMonitorTest, EachMinuteStartsFreshStatistics) {
    ScriptedProcesses source;
    source.processes = {{1, {"alpha", 200}}, {2, {"beta", 0}}};
    RingLog log(console_.get(), CpuMonitor::kLogLimit);
    MyPsapi psapi(log, console_.get(), source);
    log.OpenLog(dir_ / "Cpuwatch.log");
    CpuMonitor monitor(clock_, psapi, log, console_.get(), false);
    monitor.Start();

    monitor.Step();
    source.AdvanceSecond();
    clock_.tick = 60000;
    monitor.Step();
    source.processes.at(1).busyMsPerSecond = 0;
    source.processes.at(2).busyMsPerSecond = 100;
    source.AdvanceSecond();
    // 120000 minus the period start of 60000 reaches the period, so this pass reports again.
    clock_.tick = 120000;
    monitor.Step();

    EXPECT_EQ(Log(),
              "===BOF===\r\n"
              "2026-12-14 06:31\r\nalpha(1)\tmin=0.0 max=20.0 avg=10.0\r\n\r\n"
              "2026-12-14 06:31\r\nbeta(2)\tmin=10.0 max=10.0 avg=10.0\r\n\r\n"
              "===EOF===\r\n");
}

// A child that spins until it is killed, bounded by an alarm should the test die first.
class BusyChild {
public:
    // fork returns 0 in the child, which never leaves the constructor. A failed fork leaves pid_
    // at -1.
    BusyChild() : pid_(fork()) {
        if (pid_ == 0) {
            // If the child is never killed, SIGALRM ends it after 30 seconds.
            alarm(30);
            std::atomic<uint64_t> spins{0};
            // The relaxed atomic increment gives the loop a side effect, because an infinite loop
            // with none is undefined behaviour in C++.
            for (;;) spins.fetch_add(1, std::memory_order_relaxed);
        }
    }
    // Only the parent holds a positive pid, so only the parent kills and reaps the child.
    ~BusyChild() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

// Uses the real process source, so usage comes from the busy child's actual CPU time.
TEST_F(CpuMonitorTest, MinuteReportOfALiveBusyProcess) {
    RingLog log(console_.get(), CpuMonitor::kLogLimit);
    MyPsapi psapi(log, console_.get());
    log.OpenLog(dir_ / "Cpuwatch.log");
    CpuMonitor monitor(clock_, psapi, log, console_.get(), true);
    BusyChild child;
    ASSERT_GT(child.pid(), 0);
    monitor.Start();

    monitor.Step();
    // The test clock is stepped by hand, but the measured usage covers this real half second of
    // spinning.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    clock_.tick = 60000;
    monitor.Step();

    const std::string log_text = Log();
    // The forked child shares the test program's name. Its min is 0.0 because its first sample
    // only sets the starting point.
    const std::string prefix = "cpuwatch_tests(" + std::to_string(child.pid()) + ")\tmin=0.0 max=";
    const size_t at = log_text.find(prefix);
    ASSERT_NE(at, std::string::npos) << log_text;
    const double max = std::stod(log_text.substr(at + prefix.size()));
    EXPECT_GE(max, MyPsapi::kConsoleThreshold) << log_text;
}

}  // namespace
