// Record and table locks: polled for at most the lock time-out, reported when not had.
#include <algorithm>

#include "kr/KrDebugOutput.h"
#include "kr/KrpTableBase.h"
#include "platform/clock.h"

namespace {

// Polls lock() until it gives 0 or ulTimeoutMs have passed; gives the last result. The pause
// between tries grows from 1 ms to 32 ms: a lock another program holds for long then costs a
// few dozen tries a second instead of a busy core, and a short hold is still noticed soon.
template <typename LockFn>
int PollForLock(unsigned long ulTimeoutMs, LockFn lock) {
    constexpr uint32_t kLongestPauseMs = 32;
    const uint32_t ulStart = plat::GetTickCount();
    uint32_t ulPauseMs = 1;
    for (;;) {
        const int nResult = lock();
        if (nResult == 0) return 0;
        const uint32_t ulElapsed = plat::GetTickCount() - ulStart;
        if (ulElapsed > ulTimeoutMs) return nResult;
        const auto ulLeftMs = static_cast<uint32_t>(ulTimeoutMs - ulElapsed) + 1;
        plat::SleepMs(std::min(ulPauseMs, ulLeftMs));
        ulPauseMs = std::min(ulPauseMs * 2, kLongestPauseMs);
    }
}

}  // namespace

bool KrpTableBase::WaitForLock(unsigned long ulRecNo) {
    if (!HandleIsOpen()) return false;
    const int nResult = PollForLock(_ulLockTimeoutMs, [&] {
        return d4lockInternal(_pdata, static_cast<long>(ulRecNo), 1, xbase::kLockWrite);
    });
    _bLocked = nResult == 0;
    if (!_bLocked) {
        const KrString strLine = KrString("Table Lock failed: ") + _strName +
                                 " RecordNumber: " + KrString("%ld", d4recNoLow(_pdata)) +
                                 KrString(" Result=%d", nResult);
        _ErrorOutputToWnd(strLine);
    }
    return _bLocked;
}

bool KrpTableBase::WaitForLockAll() { return HandleIsOpen() && PollForLockAll(); }

bool KrpTableBase::PollForLockAll() {
    const int nResult =
        PollForLock(_ulLockTimeoutMs, [&] { return d4lockAllInternal(_pdata, xbase::kLockWrite); });
    _bLocked = nResult == 0;
    if (!_bLocked) {
        const KrString strLine =
            KrString("Table LockAll failed: ") + _strName + KrString(" Result=%d", nResult);
        _ErrorOutputToWnd(strLine);
    }
    return _bLocked;
}

void KrpTableBase::Unlock() {
    if (HandleIsOpen()) ReleaseLocks();
}

void KrpTableBase::ReleaseLocks() {
    if (!_bLocked) return;
    d4unlock(_pdata);
    _bLocked = false;
}
