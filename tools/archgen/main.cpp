// archgen: writes binary archive files for tests, demos and benchmarks.
#include <cstdio>
#include <span>

#include "archive_writer.h"
#include "options.h"

int main(int argc, char** argv) {
    archgen::Options options = archgen::ParseOptions(
        std::span<const char* const>(argv + 1, static_cast<size_t>(argc - 1)));
    if (!options.error.empty()) {
        std::fprintf(stderr, "archgen: %s\n%s", options.error.c_str(), archgen::kUsage);
        return 2;
    }
    std::string error = archgen::WriteArchive(options.path, options.plan);
    if (!error.empty()) {
        std::fprintf(stderr, "archgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
