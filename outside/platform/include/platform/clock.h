// Tick count, sleeping and the UTC system time.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

namespace plat {

// Milliseconds since an arbitrary start (CLOCK_MONOTONIC), wrapping at 2^32 like the Windows count.
uint32_t GetTickCount();

void SleepMs(uint32_t ulMilliseconds);

// CLOCK_REALTIME broken down as UTC, with the day of week (0 = Sunday) and milliseconds.
SYSTEMTIME GetSystemTimeUtc();

}  // namespace plat
