// Wirestat: the load of every network adapter, per second on the console and per period in a
// ring log, until SIGINT or SIGTERM ends it.
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "adapter_open.h"
#include "kr/KrGranularity.h"
#include "kr/KrThrow.h"
#include "kr/RingLog.h"
#include "platform/stop_signals.h"
#include "platform/suite_version.h"
#include "run_options.h"
#include "traffic_monitor.h"
#include "wirestat_settings.h"

namespace {

// Bytes handed to KrGranularity::_AllocMem inside the try block, before any monitor is made.
constexpr size_t kPoolBytes = 16 * 1024 * 1024;

constexpr char kUsage[] =
    "usage: Wirestat\n"
    "       Wirestat --help | --version\n"
    "Reports the load of every network adapter per period (Wirestat.ini in the current folder)\n"
    "to the console and Wirestat.log until SIGINT or SIGTERM. WIRESTAT_PERIOD_SECONDS sets\n"
    "another period, WIRESTAT_REPLAY=FILE replays a capture file instead of the adapters.\n";

// Written only by the signal handler and polled by TrafficMonitor::Run; sig_atomic_t is the type a
// handler may set.
volatile std::sig_atomic_t g_bStop = 0;

extern "C" void RequestStop(int) { g_bStop = 1; }

// Returns 1 when a replay file cannot be opened, -1 when no adapter is found, and 0 after a normal
// stop.
int RunMonitor(const RunOptions& options) {
    const WirestatSettings settings = ReadSettings(kWirestatIni);
    RingLog log(stdout, settings.ullMaxFileBytes);
    log.OpenLog("Wirestat.log");

    AdapterList adapters;
    // A replay replaces every adapter with one monitor named after the file, at the default link
    // speed.
    if (!options.replayFile.empty()) {
        adapters.push_back(std::make_unique<AdapterMonitor>(options.replayFile, "capture file",
                                                            settings.dDefaultMbpsLinkSpeed));
        if (!OpenReplay(*adapters.front(), log)) return 1;
    } else {
        if (!FindAdapters(settings.dDefaultMbpsLinkSpeed, adapters)) return -1;
        if (adapters.empty()) {
            std::printf("\r\nNo interfaces found! Make sure WinPcap is installed.\r\n");
            return -1;
        }
        // Adapters that fail to open stay in the list, so their numbers keep the library's order.
        for (auto& pAdapter : adapters) OpenAdapter(*pAdapter, log);
    }
    WriteAdapterList(adapters, log);

    TrafficMonitor monitor(adapters, log, stdout, kWirestatIni, options.ulPeriodMs,
                           isatty(STDOUT_FILENO) == 1);
    monitor.Start();
    monitor.Run(g_bStop);
    // The capture threads are joined only after Run has written the last report.
    for (auto& pAdapter : adapters) pAdapter->StopCapture();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A non-negative value is the exit code of an answered --help or --version.
    if (const int nExit = plat::AnswerHelpOrVersion(argc, argv, "Wirestat", kUsage); nExit >= 0) {
        return nExit;
    }
    plat::InstallStopSignalHandler(RequestStop);
    // Whoever watches the console (or a file it goes to) sees each report line as it is written.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::fputs("TESSERA (R) Ethernet Monitor\n", stdout);
    const std::optional<RunOptions> options = ReadRunOptions();
    // Invalid environment values exit with 2, before any adapter is touched.
    if (!options) return 2;
    try {
        // This runs inside the try, so a KrError from the allocation or the run is printed and the
        // program exits with 1.
        KrGranularity::_AllocMem(kPoolBytes);
        return RunMonitor(*options);
    } catch (const KrError& error) {
        std::printf("%s\n", error.GetCharPtr());
    } catch (...) {
        std::printf("unknown exception\n");
    }
    return 1;
}
