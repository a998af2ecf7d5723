// A thread-safe FIFO queue with blocking and timed removal.
#pragma once

#include <cstdint>
#include <mutex>

#include "kr/Kr1List.h"
#include "kr/KrEventHandle.h"
#include "kr/KrPoolAllocated.h"

// _cs guards _list and every reset of _event. Invariant: _event is signalled whenever _list is not
// empty; the thread that empties the list resets it before leaving the lock, so it may stay
// signalled only while that thread still holds _cs. Consumers wait outside the lock, so several may
// wake for one element; all but one find the list empty and wait again. The queue must outlive
// every thread that waits on it.
template <typename T>
class KrQueue : public KrPoolAllocated {
public:
    explicit KrQueue(bool bRegister) {
        _event.Create(bRegister);
        _event.Reset();
    }
    virtual ~KrQueue() = default;
    KrQueue(const KrQueue&) = delete;
    KrQueue& operator=(const KrQueue&) = delete;

    virtual void Put(const T& data) {
        std::lock_guard lock(_cs);
        _list.AddTail(data);
        if (_list.GetCount() == 1) _event.Set();
    }

    // Puts the element before all waiting ones.
    void PutFront(const T& data) {
        std::lock_guard lock(_cs);
        _list.AddHead(data);
        if (_list.GetCount() == 1) _event.Set();
    }

    // Waits without limit for an element and removes it.
    T Get() {
        for (;;) {
            _event.Wait(KR_INFINITE);
            std::lock_guard lock(_cs);
            if (_list.GetCount() > 0) return RemoveLocked();
        }
    }

    // Waits up to ulMilliseconds for an element (0: looks once). bGot tells whether one was
    // removed; without one the result is a value-initialised T. A wake-up that finds the list
    // already emptied by another consumer waits again with the full time-out.
    T TryGet(uint32_t ulMilliseconds, bool& bGot) {
        while (_event.Wait(ulMilliseconds)) {
            std::lock_guard lock(_cs);
            if (_list.GetCount() > 0) {
                bGot = true;
                return RemoveLocked();
            }
        }
        bGot = false;
        return T{};
    }

    int GetCount() const {
        std::lock_guard lock(_cs);
        return _list.GetCount();
    }

private:
    // Caller holds _cs and the list is not empty.
    T RemoveLocked() {
        T data = _list.RemoveHead();
        if (_list.GetCount() <= 0) _event.Reset();
        return data;
    }

    mutable std::mutex _cs;
    KrEventHandle _event;
    Kr1List<T> _list;
};
