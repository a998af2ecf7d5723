// libFuzzer entry point for archgen's command line: the input is the arguments, each ended by a
// zero byte. An understood plan is asked for its record layout and a few of its values, as the
// writer asks, without writing the file.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "options.h"

namespace {

constexpr size_t kMaxArgs = 64;
constexpr int64_t kMaxRecordsAsked = 64;

std::vector<std::string> SplitArgs(const uint8_t* data, size_t size) {
    std::vector<std::string> args;
    std::string current;
    for (size_t i = 0; i < size && args.size() < kMaxArgs; ++i) {
        if (data[i] == 0) {
            args.push_back(std::move(current));
            current.clear();
        } else {
            current += static_cast<char>(data[i]);
        }
    }
    if (!current.empty() && args.size() < kMaxArgs) args.push_back(std::move(current));
    return args;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> args = SplitArgs(data, size);
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    const archgen::Options options = archgen::ParseOptions(argv);
    if (!options.error.empty()) return 0;

    const archgen::ArchivePlan& plan = options.plan;
    const int64_t records = std::min(plan.PhysicalRecords(), kMaxRecordsAsked);
    for (int64_t p = 0; p < records; ++p) {
        const int64_t logRecNo = plan.LogRecNoAt(p);
        for (const archgen::ObjectPlan& object : plan.objects) {
            volatile uint32_t bits = archgen::ValueBits(object, logRecNo);
            (void)bits;
        }
    }
    return 0;
}
