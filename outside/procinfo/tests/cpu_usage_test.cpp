// CPU usage between calls, over a scripted source.
#include "procinfo/cpu_usage.h"

#include <gtest/gtest.h>

#include <map>

namespace {

class ScriptedSource : public procinfo::ProcessSource {
public:
    std::vector<procinfo::ProcessEntry> ListProcesses() const override { return {}; }
    std::optional<uint64_t> CpuTimeNs(uint32_t pid) const override {
        auto it = cpuNs.find(pid);
        if (it == cpuNs.end()) return std::nullopt;
        return it->second;
    }
    uint64_t NowNs() const override { return nowNs; }

    std::map<uint32_t, uint64_t> cpuNs;
    uint64_t nowNs = 0;
};

constexpr uint64_t kMs = 1000000;

TEST(CpuUsage, PercentOfOneProcessorSinceThePreviousCall) {
    struct Step {
        std::optional<uint64_t> cpuMs;  // nothing: the process cannot be read
        uint64_t wallMs;
        double expected;
    };
    const Step steps[] = {
        {100, 1000, 0.0},     // first call: starting point only
        {150, 2000, 5.0},     // 50 ms in 1 s
        {1150, 2500, 200.0},  // two busy threads
        {1150, 3500, 0.0},    // idle
        {20, 4500, 0.0},      // time went back: a new process under the same id
        {70, 5500, 5.0},      // measured from the new process's start point
        {std::nullopt, 6500, 0.0}, {500, 7500, 0.0},  // after a failed read: a new starting point
        {510, 8500, 1.0},
    };
    ScriptedSource source;
    CCpuUsage usage(source);
    for (const Step& step : steps) {
        if (step.cpuMs) {
            source.cpuNs[9] = *step.cpuMs * kMs;
        } else {
            source.cpuNs.erase(9);
        }
        source.nowNs = step.wallMs * kMs;
        EXPECT_DOUBLE_EQ(usage.GetCpuUsage(9), step.expected) << "at " << step.wallMs << " ms";
    }
}

}  // namespace
