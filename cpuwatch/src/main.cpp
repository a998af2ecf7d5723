// Cpuwatch: logs the CPU usage of every process until SIGINT or SIGTERM ends it.
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "cpu_monitor.h"
#include "kr/RingLog.h"
#include "monitor_clock.h"
#include "my_psapi.h"
#include "platform/stop_signals.h"
#include "platform/suite_version.h"

namespace {

constexpr char kUsage[] =
    "usage: Cpuwatch\n"
    "       Cpuwatch --help | --version\n"
    "Logs the CPU usage of every process to the console and Cpuwatch.log until SIGINT or\n"
    "SIGTERM.\n";

volatile std::sig_atomic_t g_bStop = 0;

void OnStopSignal(int) { g_bStop = 1; }

}  // namespace

int main(int argc, char** argv) {
    if (const int nExit = plat::AnswerHelpOrVersion(argc, argv, "Cpuwatch", kUsage); nExit >= 0) {
        return nExit;
    }
    plat::InstallStopSignalHandler(OnStopSignal);
    std::fputs("TESSERA (R) Performance Monitor\n", stdout);

    RingLog log(stdout, CpuMonitor::kLogLimit);
    MyPsapi psapi(log, stdout);
    log.OpenLog("Cpuwatch.log");

    const bool bTerminal = isatty(STDOUT_FILENO) == 1;
    SystemClock clock;
    CpuMonitor monitor(clock, psapi, log, stdout, bTerminal);
    monitor.Start();
    monitor.Run(g_bStop);
    // Keep the last console line from being overwritten by the shell's prompt.
    if (bTerminal) std::fputs("\n", stdout);
    return 0;
}
