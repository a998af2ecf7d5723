// The printer program between its start-up lines and its exit: the port, the event log and the
// print loop, ended in order.
#pragma once

#include <csignal>

#include "TeletyperSettings.h"

// Opens the port of the settings and the event log "_EVENTLOG" in pszDirectory, prints until Esc
// or a stop signal (nStopSignal becomes its number), then closes the database and the port.
// Raises (KrThrow) "Cannot set connection parameters" when the port refuses the parity or stop
// bits and "Cannot open com port" when the device cannot be opened for this program alone.
// Returns the exit code, 0.
int RunTeletyper(const TeletyperSettings& settings, const char* pszDirectory,
                 const volatile std::sig_atomic_t& nStopSignal);
