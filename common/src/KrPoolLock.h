// The one process-wide lock of the granularity pool. Errors are raised only after it is left,
// because raising reports the pool's state, which takes the lock again.
#pragma once

#include <mutex>

inline constinit std::mutex g_mtxKrPool;
