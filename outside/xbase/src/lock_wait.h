// Bounded waiting for the engine's short internal locks (append header, memo allocation).
#pragma once

#include <chrono>
#include <thread>

namespace xbase {

// Others hold these locks only for a few writes; ten seconds means the holder is stuck.
inline constexpr std::chrono::milliseconds kShortLockWait{10000};

template <typename TryLock>
bool waitForLock(TryLock tryLock) {
    auto deadline = std::chrono::steady_clock::now() + kShortLockWait;
    while (!tryLock()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

}  // namespace xbase
