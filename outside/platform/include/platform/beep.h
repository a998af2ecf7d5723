// The audible alert.
#pragma once

#include <cstdint>

namespace plat {

// Rings the terminal bell when standard error is a terminal. Frequency and duration are accepted
// for the callers' sake but never make the program wait.
void Beep(uint32_t ulFrequencyHz, uint32_t ulDurationMs);

}  // namespace plat
