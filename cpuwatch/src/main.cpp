// Cpuwatch: logs the CPU usage of every process until SIGINT or SIGTERM ends it.
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "cpu_monitor.h"
#include "monitor_clock.h"
#include "my_psapi.h"
#include "ring_log.h"

namespace {

volatile std::sig_atomic_t g_bStop = 0;

void OnStopSignal(int) { g_bStop = 1; }

void InstallStopHandlers() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace

int main() {
    InstallStopHandlers();
    std::fputs("TESSERA (R) Performance Monitor\n", stdout);

    RingLog log(stdout);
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
