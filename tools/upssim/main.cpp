// upssim: shows and changes the state of the simulated UPS behind the wardex library.
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/suite_version.h"
#include "wardex/ups_state.h"

namespace {

// Exit 1 when the state cannot be read or written, 2 for a wrong command line or when WARDEX_STATE
// is not set.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "Usage: upssim [command]\n"
    "  show                       print the UPS state (the default)\n"
    "  init [product]             create or reset the state: times 30 s, no shutdown\n"
    "  shutdown-time <seconds>    set the shutdown time in effect (0..65535)\n"
    "  powerfail-time <seconds>   set the power-fail time in effect (0..65535)\n"
    "  trigger [status]           request a shutdown (status 1 unless given)\n"
    "  clear                      withdraw the shutdown request\n"
    "The state file is named by the environment variable WARDEX_STATE.\n";

// Loads the state from the file and prints it. After a change, this shows what the file now holds
// rather than what was asked for. Without a valid state it names the file and exits 1.
int Show(const std::filesystem::path& path) {
    const std::optional<wardex::UpsState> state = wardex::LoadUpsState(path);
    if (!state) {
        std::fprintf(stderr, "upssim: no valid UPS state in %s (run: upssim init)\n", path.c_str());
        return kExitFailure;
    }
    std::printf("product          %s\n", state->product.c_str());
    std::printf("shutdown time    %u s (stored %u s)\n", state->shutdownTime,
                state->storedShutdownTime);
    std::printf("power-fail time  %u s (stored %u s)\n", state->powerFailTime,
                state->storedPowerFailTime);
    std::printf("shutdown status  %u%s\n", state->shutdownStatus,
                state->shutdownStatus == 0 ? " (none)" : " (shutdown due)");
    return 0;
}

// Applies change through UpdateUpsState and prints the resulting state only when that succeeds; on
// failure standard output stays empty.
int Change(const std::filesystem::path& path,
           const std::function<void(wardex::UpsState&)>& change) {
    if (wardex::UpdateUpsState(path, change)) return Show(path);
    std::fprintf(stderr, "upssim: cannot change the UPS state in %s\n", path.c_str());
    return kExitFailure;
}

int Usage() {
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// No arguments mean "show". Each command checks its own argument count, and whatever matches none
// of them falls through to the usage text with exit 2.
int Run(const std::vector<std::string_view>& args, const std::filesystem::path& path) {
    const std::string_view command = args.empty() ? "show" : args[0];
    // A number is parsed only when there are exactly two arguments. With "shutdown-time 30",
    // number is 30. With "shutdown-time" alone, or with a third argument or a word that ParseWord
    // rejects, number stays empty and the command reaches Usage().
    const std::optional<uint16_t> number =
        args.size() == 2 ? wardex::ParseWord(args[1]) : std::nullopt;
    if (command == "show" && args.size() <= 1) return Show(path);
    if (command == "init" && args.size() <= 2) {
        // The new state starts from UpsState's defaults, and only the product text can be given on
        // the command line.
        wardex::UpsState state;
        if (args.size() == 2) state.product = args[1];
        if (!wardex::ResetUpsState(path, state)) {
            std::fprintf(stderr,
                         "upssim: cannot write %s (the product text has at most 51 "
                         "bytes on one line)\n",
                         path.c_str());
            return kExitFailure;
        }
        return Show(path);
    }
    if (command == "shutdown-time" && number) {
        return Change(path, [&](wardex::UpsState& s) { s.shutdownTime = *number; });
    }
    if (command == "powerfail-time" && number) {
        return Change(path, [&](wardex::UpsState& s) { s.powerFailTime = *number; });
    }
    // "trigger" alone requests status 1. With a number, that number must be nonzero, so "trigger
    // 0" is a usage error, and the request is withdrawn only through "clear".
    if (command == "trigger" && (args.size() == 1 || (number && *number != 0))) {
        const uint16_t status = number.value_or(1);
        // The lambdas run inside Change before Run returns, so capturing status and number by
        // reference stays valid.
        return Change(path, [&](wardex::UpsState& s) { s.shutdownStatus = status; });
    }
    if (command == "clear" && args.size() == 1) {
        return Change(path, [](wardex::UpsState& s) { s.shutdownStatus = 0; });
    }
    return Usage();
}

}  // namespace

// Help and version are recognised only as the first argument and are answered before the state
// path is looked up, so they work without WARDEX_STATE.
int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!args.empty() && args[0] == "--version") return plat::PrintVersion("upssim");
    const std::filesystem::path path = wardex::StatePathFromEnvironment();
    // An empty state path ends the program with exit 2 before any command runs.
    if (path.empty()) {
        std::fputs("upssim: set WARDEX_STATE to the UPS state file\n", stderr);
        return kExitUsage;
    }
    return Run(args, path);
}
