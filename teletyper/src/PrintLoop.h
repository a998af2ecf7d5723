// The print loop: every due event of the event log goes to the printer and is marked printed;
// with nothing due the table is polled every 500 ms until Esc or a stop signal.
#pragma once

#include <csignal>
#include <cstdio>

class EventLogDbf;
struct KrpTableIterator;

// Prints until Esc is pressed while nothing is due (returns 0) or nStopSignal holds a signal
// number (returns it). A signal ends the loop after the event in hand is marked; Esc only once the
// backlog is printed. Lines and send errors are echoed on pfConsole.
int RunPrintLoop(int nPortIndex, EventLogDbf& table, KrpTableIterator& it,
                 const volatile std::sig_atomic_t& nStopSignal, FILE* pfConsole);
