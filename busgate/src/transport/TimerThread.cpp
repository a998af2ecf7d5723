// The timer thread: every 20 ms the elapsed time goes to the alive counter, the acknowledgement
// slots and the station timers.
#include "BusgateGlobals.h"
#include "FdlTransport.h"
#include "platform/clock.h"
#include "transport/AckSlots.h"
#include "transport/StationMonitor.h"

namespace {
constexpr uint32_t kTickMs = 20;
}

void TimerThread() {
    g_abRunning[kThreadTimer].store(true);
    uint32_t ulLast = plat::GetTickCount();
    while (!StopFlag.load()) {
        plat::SleepMs(kTickMs);
        const uint32_t ulNow = plat::GetTickCount();
        const uint32_t ulElapsed = ulNow - ulLast;  // wraps like the tick count
        ulLast = ulNow;
        g_ulAliveCounterMs.fetch_add(ulElapsed);
        AgeAckSlots(ulElapsed);
        CountDownStationTimers(ulElapsed);
    }
    g_abRunning[kThreadTimer].store(false);
}
