// The one process-wide lock of the granularity pool.
//
// Held only for a few list and counter updates (and, rarely, a commit), so waiting spins briefly
// and then yields the processor. While the process has never started a second thread (most of
// the suite's programs), taking the lock needs no atomic exchange at all, the same shortcut the
// C++ library takes for shared pointers; this keeps a pool block cheaper than a heap block.
// Errors are raised only after the lock is left, because raising reports the pool's state,
// which takes the lock again.
#pragma once

#include <sys/single_threaded.h>

#include <atomic>
#include <thread>

class KrPoolLock {
public:
    void lock() {
        // Only the lock holder could start a thread between this test and the store, and the
        // pool never does.
        if (__libc_single_threaded) {
            _bLocked.store(true, std::memory_order_relaxed);
            return;
        }
        while (_bLocked.exchange(true, std::memory_order_acquire)) {
            for (int nSpin = 0; _bLocked.load(std::memory_order_relaxed); ++nSpin) {
                if (nSpin < 64)
                    __builtin_ia32_pause();
                else
                    std::this_thread::yield();
            }
        }
    }
    void unlock() { _bLocked.store(false, std::memory_order_release); }

private:
    std::atomic<bool> _bLocked{false};
};

inline constinit KrPoolLock g_mtxKrPool;
