// plcsim: plays PLC stations on the virtual field bus, driven by a scenario file.
#include <signal.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <variant>

#include "Scenario.h"
#include "ScenarioRunner.h"
#include "TelegramLog.h"
#include "platform/suite_version.h"

namespace {

// Loads and checks the scenario named on the command line, opens the telegram log, installs the
// signal handlers and hands control to a ScenarioRunner, whose Run result becomes the exit code.
// Usage errors, a scenario that fails to load and a log that cannot be opened all end with
// kExitUsage before any station is played. The handlers only set flags in g_requests, the object
// the runner is given.
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "Usage: plcsim [--log FILE] SCENARIO\n"
    "Plays the stations of the scenario on the virtual field bus; ends at its \"end\" step,\n"
    "on SIGINT or SIGTERM, or when \"q\" is typed. SIGUSR1 prints the counters.\n";

// Global because a signal handler gets no context argument; OnStop and OnCounters only set its
// flags.
plcsim::RunRequests g_requests;

void OnStop(int) { g_requests.bStop = 1; }
void OnCounters(int) { g_requests.bCounters = 1; }

// sa_flags stays zero, so SA_RESTART is not set and a blocking call interrupted by one of these
// signals is not restarted.
void Handle(int nSignal, void (*pfnHandler)(int)) {
    struct sigaction action {};
    action.sa_handler = pfnHandler;
    sigemptyset(&action.sa_mask);
    sigaction(nSignal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
    std::string logFile;
    std::string scenarioFile;
    // Options are taken in order, so "plcsim -x --help" exits 2 at "-x", while "--log" as the last
    // argument falls to the next branch because it starts with '-'.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) return plat::PrintVersion("plcsim");
        if (std::strcmp(argv[i], "--log") == 0 && i + 1 < argc) {
            logFile = argv[++i];
        } else if (argv[i][0] == '-' || !scenarioFile.empty()) {
            std::fputs(kUsage, stderr);
            return kExitUsage;
        } else {
            scenarioFile = argv[i];
        }
    }
    if (scenarioFile.empty()) {
        std::fputs(kUsage, stderr);
        return kExitUsage;
    }

    auto loaded = plcsim::LoadScenario(scenarioFile);
    if (const std::string* error = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "%s\n", error->c_str());
        return kExitUsage;
    }
    // Opened only after the scenario loaded, so a bad scenario never truncates an existing log
    // file.
    plcsim::TelegramLog log =
        logFile.empty() ? plcsim::TelegramLog() : plcsim::TelegramLog(logFile);
    if (!log.Good()) {
        std::fprintf(stderr, "plcsim: cannot write %s: %s\n", logFile.c_str(),
                     std::strerror(errno));
        return kExitUsage;
    }
    Handle(SIGINT, OnStop);
    Handle(SIGTERM, OnStop);
    Handle(SIGUSR1, OnCounters);
    // The string alternative was ruled out above, so std::get cannot throw here.
    plcsim::ScenarioRunner runner(std::get<plcsim::Scenario>(std::move(loaded)), log, g_requests);
    return runner.Run();
}
