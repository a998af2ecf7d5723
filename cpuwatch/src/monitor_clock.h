// The monitor's sense of time, replaceable so that tests can step through a minute at once.
#pragma once

#include <cstdint>

#include "platform/win_types.h"

class MonitorClock {
public:
    virtual ~MonitorClock() = default;
    virtual uint32_t TickCount() = 0;  // milliseconds, wrapping at 2^32
    virtual void Sleep(uint32_t ulMilliseconds) = 0;
    virtual SYSTEMTIME UtcNow() = 0;
};

// The system's tick count, sleep and UTC time.
class SystemClock : public MonitorClock {
public:
    uint32_t TickCount() override;
    void Sleep(uint32_t ulMilliseconds) override;
    SYSTEMTIME UtcNow() override;
};
