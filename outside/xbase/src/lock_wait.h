// Bounded waiting for the engine's short internal locks (append header, memo allocation, index).
#pragma once

#include <algorithm>
#include <chrono>
#include <thread>

namespace xbase {

// Others hold these locks only for a few writes; ten seconds means the holder is stuck.
inline constexpr std::chrono::milliseconds kShortLockWait{10000};

// Retries tryLock until it succeeds or wait has passed. The pause between tries starts short,
// because most holders let go after a write or two, and doubles up to a few milliseconds, so
// that a lock held for long costs a few hundred tries a second rather than a busy core.
template <typename TryLock>
bool waitForLock(TryLock tryLock, std::chrono::milliseconds wait = kShortLockWait) {
    constexpr std::chrono::microseconds kFirstPause{100};
    constexpr std::chrono::microseconds kLongestPause{8000};
    const auto deadline = std::chrono::steady_clock::now() + wait;
    std::chrono::microseconds pause = kFirstPause;
    while (!tryLock()) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        using Duration = std::chrono::steady_clock::duration;
        std::this_thread::sleep_for(std::min<Duration>(pause, deadline - now));
        pause = std::min(pause * 2, kLongestPause);
    }
    return true;
}

}  // namespace xbase
