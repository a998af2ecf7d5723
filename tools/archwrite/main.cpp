// archwrite: writes an archive table as TESSERA's archive writer does (POINTID, TIME, VAL, STS and
// the index with PTIDTIME, TIMEPTID and TIME), from a generator description or from lines.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <string>

#include "archive_entries.h"
#include "archive_table_writer.h"
#include "platform/suite_version.h"

namespace {

// Usage problems, including a malformed input line, exit with 2; failures to create or write the
// table exit with 1.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: archwrite <table.dbf> [--replace] [--no-index] --stdin\n"
    "       archwrite <table.dbf> [--replace] [--no-index] --points <n> [--start "
    "<YYYYMMDDhhmmss>]\n"
    "                 (--span <s> | --rows <n>) [--every <s>] [--stop-every <n>]\n"
    "                 [--undefined-every <n>] [--seed <n>]\n"
    "  --stdin reads lines \"POINTID<TAB>YYYYMMDDhhmmss<TAB>VAL[<TAB>STS]\" ('#' comments).\n"
    "  The generator writes points P0001.. from --start (default 20100101000000), each changing\n"
    "  on average every --every seconds (default 60), until --span seconds or --rows entries;\n"
    "  every n-th entry of a point is a stop record (VAL 6666666) or has status 17 (undefined).\n"
    "  An existing table is kept unless --replace is given.\n";

struct Options {
    std::string table;
    bool replace = false;
    bool withIndex = true;
    bool fromStdin = false;
    // Needed because generator.points has a default of 10, so its value cannot show whether
    // --points was given.
    bool pointsGiven = false;
    archwrite::GeneratorSpec generator;
};

// With an empty problem only the usage text is printed; this always returns the usage exit code.
int Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "archwrite: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

bool ParseCount(const std::string& text, uint64_t max, uint64_t& value) {
    // At most 19 digits keeps strtoull from overflowing, since 19 nines is below 2^64; signs,
    // spaces and empty text are rejected.
    if (text.empty() || text.size() > 19 ||
        text.find_first_not_of("0123456789") != std::string::npos) {
        return false;
    }
    value = std::strtoull(text.c_str(), nullptr, 10);
    return value <= max;
}

bool ParseStart(const std::string& text, uint32_t& pcTime) {
    struct tm parts = {};
    if (text.size() != 14 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    parts.tm_year = std::stoi(text.substr(0, 4)) - 1900;
    parts.tm_mon = std::stoi(text.substr(4, 2)) - 1;
    parts.tm_mday = std::stoi(text.substr(6, 2));
    parts.tm_hour = std::stoi(text.substr(8, 2));
    parts.tm_min = std::stoi(text.substr(10, 2));
    parts.tm_sec = std::stoi(text.substr(12, 2));
    const time_t time = timegm(&parts);
    if (time < 0 || time > static_cast<time_t>(UINT32_MAX)) return false;
    pcTime = static_cast<uint32_t>(time);
    // timegm normalizes out-of-range fields, so the round trip rejects them: "20100230000000"
    // becomes 2 March and no longer matches the text.
    return archwrite::ArchiveTimeText(pcTime) == text;
}

bool ParseOption(const std::string& arg, const std::string& value, Options& options) {
    archwrite::GeneratorSpec& generator = options.generator;
    uint64_t number = 0;
    if (arg == "--start") return ParseStart(value, generator.start);
    // A failed parse is fatal here except for --rows and --span, which may exceed 32 bits and are
    // parsed again below.
    if (!ParseCount(value, UINT32_MAX, number) && arg != "--rows" && arg != "--span") return false;
    // Points are limited to 9999 so every generated id keeps its four digits.
    if (arg == "--points" && number >= 1 && number <= 9999) {
        generator.points = static_cast<uint32_t>(number);
        options.pointsGiven = true;
    } else if ((arg == "--rows" || arg == "--span") && ParseCount(value, UINT64_MAX >> 1, number) &&
               number > 0) {
        (arg == "--rows" ? generator.rows : generator.span) = number;
    } else if (arg == "--every" && number >= 1 && number <= 1u << 30) {
        generator.every = static_cast<uint32_t>(number);
    } else if (arg == "--stop-every") {
        generator.stopEvery = static_cast<uint32_t>(number);
    } else if (arg == "--undefined-every") {
        generator.undefinedEvery = static_cast<uint32_t>(number);
    } else if (arg == "--seed") {
        generator.seed = static_cast<uint32_t>(number);
    } else {
        // Reached by unknown options and by --points or --every values out of range.
        return false;
    }
    return true;
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& problem) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Only these three flags take no value; every other "--" argument uses the next argument
        // as its value.
        if (arg == "--replace") {
            options.replace = true;
        } else if (arg == "--no-index") {
            options.withIndex = false;
        } else if (arg == "--stdin") {
            options.fromStdin = true;
        } else if (arg.starts_with("--")) {
            if (i + 1 >= argc || !ParseOption(arg, argv[i + 1], options)) {
                problem = "unknown option, missing or bad value: " + arg;
                return false;
            }
            ++i;
        } else if (options.table.empty()) {
            options.table = arg;
        } else {
            problem = "more than one table given";
            return false;
        }
    }
    if (options.table.empty()) {
        problem = "no table given";
    } else if (options.fromStdin == options.pointsGiven) {
        problem = "give either --stdin or a generator description with --points";
    } else if (options.pointsGiven && options.generator.span == 0 && options.generator.rows == 0) {
        problem = "the generator needs --span or --rows";
    }
    // The checks after the loop set at most one problem, chosen in this order.
    return problem.empty();
}

// The table's path without the extension, as the engine takes it.
std::string TablePath(const std::string& table) {
    const size_t slash = table.rfind('/');
    const size_t dot = table.rfind('.');
    // Only a dot after the last slash starts an extension: "dir.v1/table" stays whole and "a.dbf"
    // becomes "a".
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        return table.substr(0, dot);
    }
    return table;
}

}  // namespace

int main(int argc, char** argv) {
    // Help and --version are honored only as the sole argument; elsewhere "--version" would be
    // taken as an option needing a value.
    if (argc == 2 && plat::AsksForHelp(argv[1])) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") return plat::PrintVersion("archwrite");
    Options options;
    std::string problem;
    if (!ParseOptions(argc, argv, options, problem)) return Usage(problem);
    archwrite::ArchiveTableWriter writer;
    if (!writer.Create(TablePath(options.table), options.withIndex, options.replace)) {
        std::fprintf(stderr, "archwrite: cannot create %s (it exists: --replace)\n",
                     options.table.c_str());
        return kExitFailed;
    }
    bool appended = true;
    // ReadEntryLines and GenerateEntries stop quietly when the sink refuses, so the failed append
    // is kept in appended.
    const archwrite::EntrySink sink = [&](const archwrite::Entry& entry) {
        appended = writer.Append(entry);
        return appended;
    };
    if (options.fromStdin) {
        if (!archwrite::ReadEntryLines(std::cin, sink, problem)) {
            std::fprintf(stderr, "archwrite: %s\n", problem.c_str());
            return kExitUsage;
        }
    } else {
        archwrite::GenerateEntries(options.generator, sink);
    }
    // When an append failed, Close is not reached here; the writer's destructor closes the table.
    if (!appended || !writer.Close()) {
        std::fprintf(stderr, "archwrite: writing %s failed\n", options.table.c_str());
        return kExitFailed;
    }
    std::printf("archwrite: %ld entries written to %s\n", writer.Count(), options.table.c_str());
    return 0;
}
