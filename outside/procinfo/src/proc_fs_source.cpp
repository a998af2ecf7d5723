#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include "procinfo/process_source.h"

namespace procinfo {
namespace {

constexpr uint64_t kNsPerSecond = 1000000000ULL;

std::optional<uint32_t> ParsePid(const std::string& text) {
    uint32_t pid = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, pid);
    if (ec != std::errc() || ptr != end || text.empty()) return std::nullopt;
    return pid;
}

// The fields after the command name: the name is in parentheses and may itself hold blanks and
// parentheses, so the rest starts after the last ')'.
std::optional<std::string> FieldsAfterName(const std::string& stat) {
    const size_t close = stat.rfind(')');
    if (close == std::string::npos) return std::nullopt;
    return stat.substr(close + 1);
}

}  // namespace

ProcFsSource::ProcFsSource(std::filesystem::path root) : root_(std::move(root)) {
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    nsPerTick_ = ticksPerSecond > 0 ? kNsPerSecond / static_cast<uint64_t>(ticksPerSecond)
                                    : kNsPerSecond / 100;
}

std::optional<std::string> ProcFsSource::ReadStat(uint32_t pid) const {
    std::ifstream in(root_ / std::to_string(pid) / "stat");
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) return std::nullopt;
    return text.str();
}

std::string ProcFsSource::ProcessName(uint32_t pid, const std::string& stat) const {
    std::error_code ec;
    const std::filesystem::path exe =
        std::filesystem::read_symlink(root_ / std::to_string(pid) / "exe", ec);
    if (!ec && !exe.filename().empty()) {
        std::string name = exe.filename().string();
        // The kernel marks an executable that was replaced or removed since the start.
        constexpr std::string_view kDeleted = " (deleted)";
        if (name.ends_with(kDeleted)) name.resize(name.size() - kDeleted.size());
        return name;
    }
    // Kernel threads and other users' processes: the command name the kernel keeps.
    const size_t open = stat.find('(');
    const size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    return stat.substr(open + 1, close - open - 1);
}

std::vector<ProcessEntry> ProcFsSource::ListProcesses() const {
    std::vector<ProcessEntry> entries;
    std::error_code ec;
    for (const auto& dirEntry : std::filesystem::directory_iterator(root_, ec)) {
        const std::optional<uint32_t> pid = ParsePid(dirEntry.path().filename().string());
        if (!pid) continue;
        const std::optional<std::string> stat = ReadStat(*pid);
        if (!stat || !FieldsAfterName(*stat)) continue;
        entries.push_back({*pid, ProcessName(*pid, *stat)});
    }
    std::sort(entries.begin(), entries.end(),
              [](const ProcessEntry& a, const ProcessEntry& b) { return a.pid < b.pid; });
    return entries;
}

std::optional<uint64_t> ProcFsSource::CpuTimeNs(uint32_t pid) const {
    const std::optional<std::string> stat = ReadStat(pid);
    if (!stat) return std::nullopt;
    const std::optional<std::string> fields = FieldsAfterName(*stat);
    if (!fields) return std::nullopt;
    // After the name: state, ppid, pgrp, session, tty_nr, tpgid, flags, minflt, cminflt, majflt,
    // cmajflt, utime, stime (clock ticks, summed over the threads).
    std::istringstream in(*fields);
    std::string skipped;
    for (int i = 0; i < 11; ++i) in >> skipped;
    uint64_t userTicks = 0;
    uint64_t systemTicks = 0;
    if (!(in >> userTicks >> systemTicks)) return std::nullopt;
    return (userTicks + systemTicks) * nsPerTick_;
}

uint64_t ProcFsSource::NowNs() const {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * kNsPerSecond + static_cast<uint64_t>(ts.tv_nsec);
}

const ProcessSource& SystemProcesses() {
    static const ProcFsSource source;
    return source;
}

}  // namespace procinfo
