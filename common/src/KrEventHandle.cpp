// Events as a signalled flag under a mutex, woken through a condition variable.
#include "kr/KrEventHandle.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "kr/KrPoolAllocated.h"
#include "platform/process.h"

// Manual reset: once set, every waiter passes until Reset.
class KrEvent : public KrPoolAllocated {
public:
    // The flag is raised under the lock and all waiters are woken after it is released; a Wait
    // that starts after Set returns at once.
    void Set() {
        {
            std::lock_guard lock(_mtx);
            _bSignalled = true;
        }
        _cv.notify_all();
    }

    // Only lowers the flag; threads already waiting keep waiting.
    void Reset() {
        std::lock_guard lock(_mtx);
        _bSignalled = false;
    }

    bool Wait(uint32_t ulMilliseconds) {
        std::unique_lock lock(_mtx);
        auto signalled = [this] { return _bSignalled; };
        // KR_INFINITE waits without a time limit. For any other value the result is the flag when
        // the wait ends, so false means the timeout passed with the event still reset.
        if (ulMilliseconds == KR_INFINITE) {
            _cv.wait(lock, signalled);
            return true;
        }
        return _cv.wait_for(lock, std::chrono::milliseconds(ulMilliseconds), signalled);
    }

private:
    std::mutex _mtx;
    std::condition_variable _cv;
    bool _bSignalled = false;
};

// Any event this handle already owns in this process is deleted first. The process id is recorded
// so that a handle whose id differs from the current process acts as empty.
void KrEventHandle::Create(bool /*bRegister*/) {
    Close();
    _hEvent = new KrEvent;
    _ulProcessId = plat::CurrentProcessId();
}

KrEvent* KrEventHandle::GetLocalHandle() const {
    return _ulProcessId == plat::CurrentProcessId() ? _hEvent : nullptr;
}

bool KrEventHandle::Wait(uint32_t ulMilliseconds) const {
    KrEvent* pEvent = GetLocalHandle();
    // Waiting on an empty or foreign handle returns false at once.
    return pEvent != nullptr && pEvent->Wait(ulMilliseconds);
}

void KrEventHandle::Set() {
    if (KrEvent* pEvent = GetLocalHandle()) pEvent->Set();
}

void KrEventHandle::Reset() {
    if (KrEvent* pEvent = GetLocalHandle()) pEvent->Reset();
}

void KrEventHandle::Close() {
    // Only an event created in this process is deleted; a foreign pointer is just dropped.
    delete GetLocalHandle();
    _hEvent = nullptr;
    _ulProcessId = 0;
}
