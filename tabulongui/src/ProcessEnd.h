// Waiting for a process that is not a child of this one (Tabulon started detached).
#pragma once

#include <cstdint>

// Polls every 50 ms until the process has ended (gone or a zombie); false when it still runs after
// ulTimeoutMs.
bool WaitForProcessEnd(int64_t pid, uint32_t ulTimeoutMs);
