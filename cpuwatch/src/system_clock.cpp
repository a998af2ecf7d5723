/*
 * Forwards the monitor's clock calls to the platform's tick count, sleep and UTC time.
 */
#include "monitor_clock.h"
#include "platform/clock.h"

uint32_t SystemClock::TickCount() { return plat::GetTickCount(); }

void SystemClock::Sleep(uint32_t ulMilliseconds) { plat::SleepMs(ulMilliseconds); }

SYSTEMTIME SystemClock::UtcNow() { return plat::GetSystemTimeUtc(); }
