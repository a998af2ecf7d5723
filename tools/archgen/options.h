// archgen's command line: the archive file and the options that fill an ArchivePlan.
#pragma once

#include <span>
#include <string>

#include "archive_plan.h"

namespace archgen {

extern const char kUsage[];

struct Options {
    std::string path;
    ArchivePlan plan;
    // Empty when the command line was understood; otherwise what is wrong with it.
    std::string error;
};

// Parses the arguments after the program name.
Options ParseOptions(std::span<const char* const> args);

}  // namespace archgen
