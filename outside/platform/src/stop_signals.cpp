/*
 * Routes SIGINT and SIGTERM to one handler with no flags, so interrupted calls are not restarted.
 */
#include "platform/stop_signals.h"

#include <signal.h>

namespace plat {

void InstallStopSignalHandler(void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

}  // namespace plat
