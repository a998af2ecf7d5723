// archgen: writes binary archive files for tests, demos and benchmarks.
#include <cstdio>
#include <span>

#include "archive_writer.h"
#include "options.h"
#include "platform/suite_version.h"

int main(int argc, char** argv) {
    // --version names the archive's file version here, so only help has the usual word.
    if (argc == 2 && plat::AsksForHelp(argv[1])) {
        std::fputs(archgen::kUsage, stdout);
        return 0;
    }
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
