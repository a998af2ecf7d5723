// The programs' orderly end on SIGINT (Ctrl-C) and SIGTERM (kill, a service manager).
#pragma once

namespace plat {

// Routes SIGINT and SIGTERM to handler. Blocking calls are not restarted, so a program waiting
// in one sees the request at once; the handler may only set a flag of type sig_atomic_t.
void InstallStopSignalHandler(void (*handler)(int));

}  // namespace plat
