// The driver's main loop.
#pragma once

#include <csignal>

// Until StopFlag is set: the console keys, then one protocol pass. A stop request of a signal
// handler (bStopRequested) sets StopFlag.
void RunMainLoop(const volatile std::sig_atomic_t& bStopRequested);
