// Reading processes from a proc file system: a built tree for the parsing rules, /proc for real.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "procinfo/process_source.h"
#include "procinfo/psapi.h"

namespace fs = std::filesystem;

namespace {

// Builds a fake proc tree in the test's temporary folder: one directory per process, holding a
// stat line and an optional exe link.
class FakeProcTree : public TempDirTest {
protected:
    // utime 250 and stime 50 clock ticks.
    void AddProcess(const std::string& pid, const std::string& comm, const std::string& exe) {
        fs::create_directories(dir_ / pid);
        // The name goes between parentheses as it is, so a name such as "odd) name (x" checks that
        // the parser does not stop at the first ')'.
        std::ofstream(dir_ / pid / "stat")
            << pid << " (" << comm << ") S 0 1 1 0 -1 4194560 100 200 3 4 250 50 0 0 20 0\n";
        // An empty exe creates no link; the target of the link need not exist.
        if (!exe.empty()) fs::create_symlink(exe, dir_ / pid / "exe");
    }
};

TEST_F(FakeProcTree, ListsInspectableProcessesInIdOrderWithTheirExecutableName) {
    AddProcess("10", "worker", "/usr/bin/worker");
    AddProcess("2", "init", "/sbin/init");
    AddProcess("300", "odd) name (x", "");            // no readable exe: the kernel's name
    AddProcess("41", "tool", "/opt/tool (deleted)");  // replaced since it started
    // The entries 55 (no stat), self and uptime must all be skipped; only four of the seven
    // entries remain.
    fs::create_directories(dir_ / "55");              // vanished: no stat
    fs::create_directories(dir_ / "self");
    std::ofstream(dir_ / "uptime") << "1.0 2.0\n";

    const auto list = procinfo::ProcFsSource(dir_).ListProcesses();

    ASSERT_EQ(list.size(), 4u);
    // Ids are sorted as numbers: 2, 10, 41, 300, where sorting as text would put "10" before "2".
    EXPECT_EQ(list[0].pid, 2u);
    EXPECT_EQ(list[0].name, "init");
    EXPECT_EQ(list[1].pid, 10u);
    EXPECT_EQ(list[1].name, "worker");
    EXPECT_EQ(list[2].name, "tool");
    EXPECT_EQ(list[3].pid, 300u);
    EXPECT_EQ(list[3].name, "odd) name (x");
}

TEST_F(FakeProcTree, CpuTimeIsUserPlusSystemTicks) {
    AddProcess("7", "a) b", "");
    const procinfo::ProcFsSource source(dir_);
    // Example: at 100 ticks a second, a tick is 10,000,000 ns, and 250 + 50 ticks give
    // 3,000,000,000 ns.
    const uint64_t nsPerTick = 1000000000ULL / static_cast<uint64_t>(sysconf(_SC_CLK_TCK));
    EXPECT_EQ(source.CpuTimeNs(7), 300 * nsPerTick);
    // No directory for process 8 gives no value.
    EXPECT_FALSE(source.CpuTimeNs(8).has_value());
}

// Records each process offered; once OnProcess returns false, the test below expects the
// enumeration to stop.
class Collector : public CPSAPI {
public:
    using CPSAPI::CPSAPI;
    std::vector<std::pair<std::string, uint32_t>> seen;
    size_t stopAfter = SIZE_MAX;

protected:
    bool OnProcess(const std::string& strName, uint32_t ulProcessId) override {
        seen.emplace_back(strName, ulProcessId);
        // With stopAfter 2, this returns true after the first process and false after the second.
        return seen.size() < stopAfter;
    }
};

TEST_F(FakeProcTree, EnumerationStopsWhenTheOperationSaysSo) {
    AddProcess("1", "a", "");
    AddProcess("2", "b", "");
    AddProcess("3", "c", "");
    const procinfo::ProcFsSource source(dir_);
    Collector collector(source);
    collector.stopAfter = 2;
    collector.EnumerateProcesses();
    ASSERT_EQ(collector.seen.size(), 2u);
    EXPECT_EQ(collector.seen[1], (std::pair<std::string, uint32_t>("b", 2)));
}

TEST(LiveProc, FindsItselfAndSeesItsProcessorTimeGrow) {
    const auto& source = procinfo::SystemProcesses();
    const uint32_t self = static_cast<uint32_t>(getpid());
    bool found = false;
    for (const auto& entry : source.ListProcesses()) {
        // The name expected is the name of the test binary.
        if (entry.pid == self) found = entry.name == "procinfo_tests";
    }
    EXPECT_TRUE(found);

    const auto before = source.CpuTimeNs(self);
    ASSERT_TRUE(before.has_value());
    // Keeps the processor busy for 150 ms, much longer than one clock tick, so the measured time
    // must grow; volatile keeps the loop from being optimised away.
    const auto spinUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
    volatile uint64_t sink = 0;
    while (std::chrono::steady_clock::now() < spinUntil) sink = sink + 1;
    EXPECT_GT(source.CpuTimeNs(self).value_or(0), *before);
}

}  // namespace
