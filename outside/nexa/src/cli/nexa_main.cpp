// nexa: the operator's command for the process-data server.
#include <signal.h>

#include <cstdio>
#include <cstring>

#include "cli/cli.h"
#include "platform/suite_version.h"

namespace {

// Pairs a subcommand word with its handler. The handler receives only the arguments after the
// command word, and its return value becomes the process exit code.
struct Command {
    const char* name;
    int (*run)(const nexa::cli::Args&);
};

// main searches this table in order by exact name, and the first match wins, so names must be
// unique. A new command also needs its line in kUsage.
const Command kCommands[] = {
    {"start", nexa::cli::Start},
    {"shutdown", nexa::cli::Shutdown},
    {"status", nexa::cli::Status},
    {"list", nexa::cli::List},
    {"show", nexa::cli::Show},
    {"watch", nexa::cli::Watch},
    {"set", nexa::cli::Set},
    {"ack", nexa::cli::Ack},
    {"time", nexa::cli::Time},
    {"gi", nexa::cli::Interrogate},
    {"limits", nexa::cli::Limits},
    {"stop-driver", nexa::cli::StopDriver},
    {"drivers", nexa::cli::Drivers},
    {"stations", nexa::cli::Stations},
    {"watchdogs", nexa::cli::Watchdogs},
    {"seen", nexa::cli::Seen},
};

// The exit codes listed at the end must agree with kOk, kUsage and kNoServer as returned by the
// handlers. The 60 s under shutdown mirrors kShutdownWaitMs.
constexpr char kUsage[] =
    "usage: nexa COMMAND [ARGUMENTS]\n"
    "\n"
    "The server:\n"
    "  start PROJECT.do       start nexad on the project and wait until it answers\n"
    "  shutdown               stop the server and wait (up to 60 s) until it is unloaded\n"
    "  status                 whether a server is loaded\n"
    "Objects (OBJECT is a number or a point id):\n"
    "  list [--tsv] [FROM [TO]]\n"
    "                         number, point id, type, station, value, status, time\n"
    "                         (--tsv: tab-separated, no header)\n"
    "  show OBJECT            the same with the last word, receipt, limits, initial update\n"
    "  watch [--interval MS] [--count N] [FROM [TO]]\n"
    "                         print objects whenever they change\n"
    "Driver messages:\n"
    "  set OBJECT VALUE       write a value (message 14) to the driver of the object's station;\n"
    "                         an object of no station (such as $SHUTDOWN) is set in the server\n"
    "  ack OBJECT...          acknowledge alarms (message 9 with an acknowledgement list)\n"
    "  time [DRIVER]          send the time (message 1) to one or every driver\n"
    "  gi [DRIVER]            request a general interrogation (message 17)\n"
    "  limits OBJECT LIMIT=VALUE[:DELAY1[:DELAY2]]...\n"
    "                         send relative limits (message 16), delays in seconds\n"
    "  stop-driver DRIVER     ask a driver to stop (message 127)\n"
    "State:\n"
    "  drivers                attached drivers, their stations and queues\n"
    "  stations               station states\n"
    "  watchdogs              watchdog calls of the programs\n"
    "  seen                   drivers and applications seen, attached or gone\n"
    "Other:\n"
    "  help, --help, -h       this text\n"
    "  --version              the release\n"
    "\n"
    "Environment: NEXA_DIR (socket folder), NEXA_MEM_NAME (shared memory, default NEXA_MEM).\n"
    "Exit codes: 0 done, 1 failed, 2 usage error, 3 no server runs.\n";

}  // namespace

int main(int argc, char** argv) {
    // Ignoring SIGPIPE makes a write to a closed socket or pipe return an error instead of ending
    // the process.
    signal(SIGPIPE, SIG_IGN);
    if (argc < 2 || !std::strcmp(argv[1], "help") || !std::strcmp(argv[1], "--help") ||
        !std::strcmp(argv[1], "-h")) {
        // With no command at all, the text goes to stderr and the exit code is kUsage (2). An
        // explicit help request prints to stdout and exits 0.
        std::fputs(kUsage, argc < 2 ? stderr : stdout);
        return argc < 2 ? nexa::cli::kUsage : nexa::cli::kOk;
    }
    // --version is recognised only as the first argument.
    if (!std::strcmp(argv[1], "--version")) return plat::PrintVersion("nexa");
    // Args holds argv[2] onward, so "nexa set 5 1" passes the two strings "5" and "1".
    nexa::cli::Args args(argv + 2, argv + argc);
    for (const Command& command : kCommands) {
        if (!std::strcmp(argv[1], command.name)) return command.run(args);
    }
    // Any word not in kCommands is a usage error, which yields exit code 2.
    return nexa::cli::UsageError(std::string("unknown command '") + argv[1] + "'");
}
