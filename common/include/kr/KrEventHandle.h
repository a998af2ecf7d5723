// A manual-reset event and the process that created it.
#pragma once

#include <cstdint>

class KrEvent;

// Wait time that never runs out.
inline constexpr uint32_t KR_INFINITE = 0xFFFFFFFF;

// The event lives in the creating process only: in any other process (a child after fork) the
// holder yields no handle, its waits return at once as not signalled and Close leaves the event
// alone, because the event belongs to the creator.
class KrEventHandle {
public:
    KrEventHandle() = default;
    ~KrEventHandle() { Close(); }
    KrEventHandle(const KrEventHandle&) = delete;
    KrEventHandle& operator=(const KrEventHandle&) = delete;

    // Creates an unnamed, manual-reset, non-signalled event owned by the calling process. bRegister
    // entered the holder into a table through which other processes found the event; events here
    // are only used inside their process, so nothing is registered. A holder whose creation raised
    // an error stays empty.
    void Create(bool bRegister);

    // The event in the owning process; null in any other process or while the holder is empty.
    KrEvent* GetLocalHandle() const;

    // True when the event was signalled within ulMilliseconds (KR_INFINITE: no limit); false on
    // time-out and at once when there is no local handle.
    bool Wait(uint32_t ulMilliseconds) const;

    void Set();
    void Reset();

    // Destroys the event when called in the owning process; the holder is empty afterwards.
    void Close();

private:
    KrEvent* _hEvent = nullptr;
    uint32_t _ulProcessId = 0;
};
