// Mainsguard: sets the UPS times, waits for the UPS to call for a shutdown and then unloads the
// process-data server.
#include <cstdio>
#include <span>

#include "platform/clock.h"
#include "platform/process.h"
#include "ups_watcher.h"
#include "wardex_binding.h"

int main(int argc, char** argv) {
    const std::optional<WardexBinding> wardex = WardexBinding::Bind();
    if (!wardex) {
        std::fputs("The Wardex library lacks an operation Mainsguard needs.\n", stdout);
        return UpsWatcher::kExitError;
    }
    UpsWatcher watcher(*wardex, stdout, plat::SleepMs, plat::TesseraDirectory());
    return watcher.Run(std::span<const char* const>(argv + 1, static_cast<size_t>(argc - 1)));
}
