// Mainsguard: sets the UPS times, waits for the UPS to call for a shutdown and then unloads the
// process-data server.
#include <cstdio>
#include <span>

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/suite_version.h"
#include "ups_watcher.h"
#include "wardex_binding.h"

namespace {

constexpr char kHelpText[] =
    "usage: Mainsguard [/TS=<seconds>] [/TP=<seconds>]\n"
    "       Mainsguard --help | --version\n"
    "Sets the UPS's shutdown (/TS) and power-fail (/TP) times, waits for the UPS to call for a\n"
    "shutdown and then runs shutdownNEXA.sh from $TESSERA_DIR to unload the server.\n";

}  // namespace

int main(int argc, char** argv) {
    // No option of the UPS times starts like these; they would otherwise end as a usage error.
    if (const int nExit = plat::AnswerHelpOrVersion(argc, argv, "Mainsguard", kHelpText);
        nExit >= 0) {
        return nExit;
    }
    const std::optional<WardexBinding> wardex = WardexBinding::Bind();
    if (!wardex) {
        std::fputs("The Wardex library lacks an operation Mainsguard needs.\n", stdout);
        return UpsWatcher::kExitError;
    }
    UpsWatcher watcher(*wardex, stdout, plat::SleepMs, plat::TesseraDirectory());
    return watcher.Run(std::span<const char* const>(argv + 1, static_cast<size_t>(argc - 1)));
}
