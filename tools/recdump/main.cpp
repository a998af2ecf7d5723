// recdump: prints a recorder file as one line per record and per run of console text.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "FileBytes.h"
#include "RecorderLines.h"
#include "platform/suite_version.h"

namespace {

// Exit codes as the usage text lists them: 1 when the file cannot be opened, 2 for a wrong command
// line, 3 when reading stopped at a damaged place.
constexpr int kExitUnreadable = 1;
constexpr int kExitUsage = 2;
constexpr int kExitDamaged = 3;

constexpr const char* kUsage =
    "Usage: recdump [--help|--version] FILE\n"
    "Prints a recorder file of the driver, one line per record:\n"
    "  <tick> bus<0|1> <rx|tx> sap <n> <data bytes in hex>[ error <hh hh>]\n"
    "and one line per run of console text between records: text \"...\".\n"
    "Exit codes: 0 done, 1 the file cannot be read, 2 a wrong command line,\n"
    "3 a damaged record (its offset on standard error, after the lines before it).\n";

}  // namespace

int main(int argc, char** argv) {
    std::string file;
    // Arguments are handled in order, so help or version answers at once even after a file name.
    // Anything longer than one character that starts with '-', or a second file name, is a usage
    // error, while a lone "-" passes as a file name.
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (plat::AsksForHelp(arg)) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--version") return plat::PrintVersion("recdump");
        if ((arg.size() > 1 && arg[0] == '-') || !file.empty()) {
            std::fputs(kUsage, stderr);
            return kExitUsage;
        }
        file = arg;
    }
    if (file.empty()) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }

    std::string error;
    const auto bytes = recdump::FileBytes::Open(file, error);
    if (!bytes) {
        std::fprintf(stderr, "recdump: %s: %s\n", file.c_str(), error.c_str());
        return kExitUnreadable;
    }
    const auto damage =
        recdump::ReadRecorder(bytes->Bytes(), [](const recdump::RecorderItem& item) {
            // Each item is written as its own line as soon as it is read, so every line before a
            // damaged place is already printed when reading stops.
            const std::string line = recdump::ItemLine(item) + '\n';
            std::fwrite(line.data(), 1, line.size(), stdout);
        });
    // Standard output is flushed before the damage message goes to standard error, so when both
    // streams end up in one place the lines come first.
    std::fflush(stdout);
    if (damage) {
        std::fprintf(stderr, "recdump: %s: damaged record at offset %zu: %s\n", file.c_str(),
                     damage->stOffset, damage->reason.c_str());
        return kExitDamaged;
    }
    return 0;
}
