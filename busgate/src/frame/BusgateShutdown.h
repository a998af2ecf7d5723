// The orderly end of the driver, after the main loop and after a fatal error.
#pragma once

// Sets StopFlag, frees the rings, leaves the server, reports each step on the console and as a
// progress record (0xABAB, step, 0) at the front of the internal queue, and waits up to about ten
// seconds for the bus threads to end. nCode is 0 for a normal end, 1 after a fatal error.
void RunShutdown(int nCode);

// The fatal sequence: beeps, message 0, message n with its arguments, the shut-down with code 1,
// exit code 1.
[[noreturn]] void FatalError(int n, ...);
