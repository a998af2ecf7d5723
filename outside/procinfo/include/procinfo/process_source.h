// Where the process enumerator and the CPU usage reader take their data from: the running
// processes, their accumulated processor time and a monotonic clock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace procinfo {

struct ProcessEntry {
    uint32_t pid;
    std::string name;  // the executable's file name
};

class ProcessSource {
public:
    virtual ~ProcessSource() = default;

    // The processes that could be inspected, in ascending id order.
    virtual std::vector<ProcessEntry> ListProcesses() const = 0;

    // Processor time (user + system, all threads) the process has used so far, in nanoseconds;
    // nothing when the process is gone or cannot be read.
    virtual std::optional<uint64_t> CpuTimeNs(uint32_t pid) const = 0;

    // Monotonic time in nanoseconds, the base of usage percentages.
    virtual uint64_t NowNs() const = 0;
};

// Reads a proc file system (/proc on a live system; another root for tests).
class ProcFsSource : public ProcessSource {
public:
    explicit ProcFsSource(std::filesystem::path root = "/proc");

    std::vector<ProcessEntry> ListProcesses() const override;
    std::optional<uint64_t> CpuTimeNs(uint32_t pid) const override;
    uint64_t NowNs() const override;

private:
    std::optional<std::string> ReadStat(uint32_t pid) const;
    std::string ProcessName(uint32_t pid, const std::string& stat) const;

    std::filesystem::path root_;
    uint64_t nsPerTick_;
};

// The live system's processes; lives as long as the program.
const ProcessSource& SystemProcesses();

}  // namespace procinfo
