// evlogwrite: appends events to the event log "_EVENTLOG" as TESSERA does while Teletyper runs,
// through the same table class and locks, from arguments or from a file of events.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "EventLogDbf.h"
#include "event_text.h"
#include "kr/KrGranularity.h"
#include "kr/KrpBase.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/suite_version.h"

namespace {

// 64 MiB, handed to KrGranularity::_AllocMem before any option or event is handled.
constexpr size_t kPoolBytes = 64u << 20;
// Exit 1 means the database could not be opened or an event could not be appended; exit 2 covers
// bad arguments, a missing folder and event text that is refused.
constexpr int kExitAppendFailed = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: evlogwrite [--dir <folder>] [--pace <ms>] <event>...\n"
    "       evlogwrite [--dir <folder>] [--pace <ms>] --file <file>   (- for standard input)\n"
    "       evlogwrite --help | --version\n"
    "  Appends the events to _EVENTLOG in the folder (default: the TESSERA folder),\n"
    "  creating the table when it is missing. An event is FIELD=value pairs separated by ';',\n"
    "  e.g. \"TYPE=1;POINTID=TANK1;NEWSTATE=1;NEWSTSTXT=open;OLDSTSTXT=closed\" (\"\\;\" for a\n"
    "  ';' in a text); a file holds one event per line, '#' starts a comment line. Fields not\n"
    "  named are 0 or empty, except UTC (now), PRINTED (F) and DOPRINT (T). --pace waits that\n"
    "  many milliseconds (at most 60000) after each event.\n";

struct Options {
    std::filesystem::path directory;
    std::string file;  // empty: the events are arguments
    std::vector<std::string> events;
    // The pause after each appended event; 0 means no pause.
    uint32_t ulPaceMs = 0;
};

constexpr uint32_t kMaxPaceMs = 60000;

// Digits only and at most five of them are checked before stoul runs, so stoul cannot throw on "",
// letters or overflow. For example, "60001" and "000060000" are both refused.
bool ParsePace(const std::string& text, uint32_t& ulPaceMs) {
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
        text.size() > 5 || std::stoul(text) > kMaxPaceMs) {
        return false;
    }
    ulPaceMs = static_cast<uint32_t>(std::stoul(text));
    return true;
}

// An empty problem prints only the usage. The result is always the usage exit code, 2.
int Usage(const std::string& problem) {
    if (!problem.empty()) std::fprintf(stderr, "evlogwrite: %s\n", problem.c_str());
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// An option takes the next argument as its value, even when that argument starts with "--", and a
// repeated option replaces the earlier value. An option given as the last argument ends up in the
// unknown-or-missing branch, and any argument that does not start with "--" is an event.
bool ParseOptions(int argc, char** argv, Options& options, std::string& problem) {
    bool bDirGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--dir" || arg == "--file" || arg == "--pace") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--dir") {
                options.directory = value;
                bDirGiven = true;
            } else if (arg == "--file") {
                options.file = value;
            } else if (!ParsePace(value, options.ulPaceMs)) {
                problem = "--pace takes milliseconds from 0 to " + std::to_string(kMaxPaceMs);
                return false;
            }
        } else if (arg.starts_with("--")) {
            problem = "unknown option or missing value: " + arg;
            return false;
        } else {
            options.events.push_back(arg);
        }
    }
    // Exactly one source is allowed: with neither a file nor events it reports "no events given",
    // and with both it refuses.
    if (options.file.empty() == options.events.empty()) {
        problem = options.file.empty() ? "no events given" : "events both as file and arguments";
        return false;
    }
    if (!bDirGiven) options.directory = plat::TesseraDirectory();
    return true;
}

// Every event gets the same UTC, read once here. All events are parsed before AppendEvents runs,
// so one bad event leaves the table untouched; events given as arguments are numbered from 1 in
// the error.
bool ReadEvents(const Options& options, std::vector<EventLogRecord>& events, std::string& problem) {
    const long lNow = static_cast<long>(std::time(nullptr));
    if (options.file.empty()) {
        for (size_t i = 0; i < options.events.size(); ++i) {
            EventLogRecord record = evlog::NewEvent(lNow);
            if (!evlog::ParseEvent(options.events[i], record, problem)) {
                problem = "event " + std::to_string(i + 1) + ": " + problem;
                return false;
            }
            events.push_back(std::move(record));
        }
        return true;
    }
    if (options.file == "-") return evlog::ParseEventLines(std::cin, lNow, events, problem);
    std::error_code ec;
    // A directory is refused with its own message before any stream is opened.
    if (std::filesystem::is_directory(options.file, ec)) {
        problem = "cannot read " + options.file + ": it is a directory, not a file of events";
        return false;
    }
    // errno is cleared so that the system's text is added only when the failed open set errno; for
    // example ": No such file or directory".
    errno = 0;
    std::ifstream in(options.file);
    if (!in) {
        problem = "cannot read " + options.file;
        if (errno != 0) problem += std::string(": ") + std::strerror(errno);
        return false;
    }
    if (evlog::ParseEventLines(in, lNow, events, problem)) return true;
    problem = options.file + ": " + problem;
    return false;
}

// Appends each event as one record under the table's locks, so that a reader in another process
// sees whole events only.
int AppendEvents(const std::filesystem::path& directory, const std::vector<EventLogRecord>& events,
                 uint32_t ulPaceMs) {
    // A failed open returns exit 1 before any event is written.
    KrpBase base;
    if (!base.Open("EVLOGWRITE", directory.c_str(), false, false)) {
        std::fprintf(stderr, "evlogwrite: cannot open the database in %s\n", directory.c_str());
        return kExitAppendFailed;
    }
    EventLogDbf table(&base);
    for (size_t i = 0; i < events.size(); ++i) {
        // The table is also an EventLogRecord, so each event is copied into the table's current
        // record, and Add then stores it.
        static_cast<EventLogRecord&>(table) = events[i];
        if (!table.Add(nullptr)) {
            std::fprintf(stderr, "evlogwrite: event %zu could not be appended to %s\n", i + 1,
                         (directory / EventLogDbf::TABLE_NAME).c_str());
            return kExitAppendFailed;
        }
        // The pause also follows the last event.
        if (ulPaceMs > 0) plat::SleepMs(ulPaceMs);
    }
    base.Close();
    std::printf("evlogwrite: %zu events appended to %s\n", events.size(),
                (directory / EventLogDbf::TABLE_NAME).c_str());
    return 0;
}

}  // namespace

// Help ("-h" is also accepted, as the program test shows) and --version are answered before the
// pool is allocated or any option is checked.
int main(int argc, char** argv) {
    if (argc == 2 && plat::AsksForHelp(argv[1])) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        return plat::PrintVersion("evlogwrite");
    }
    KrGranularity::_AllocMem(kPoolBytes);
    Options options;
    std::string problem;
    if (!ParseOptions(argc, argv, options, problem)) return Usage(problem);
    std::error_code ec;
    // The folder is checked before any event is read, so a missing folder is reported with the
    // usage and exit 2, even when the events are valid.
    if (!std::filesystem::is_directory(options.directory, ec)) {
        return Usage("no such folder: " + options.directory.string());
    }
    std::vector<EventLogRecord> events;
    if (!ReadEvents(options, events, problem)) {
        std::fprintf(stderr, "evlogwrite: %s\n", problem.c_str());
        return kExitUsage;
    }
    return AppendEvents(options.directory, events, options.ulPaceMs);
}
