// The protocol's part of a main-loop pass.
#include "BusgateGlobals.h"
#include "DriverMessages.h"
#include "FdlProtocol.h"
#include "FdlTransport.h"
#include "Interrogation.h"
#include "platform/clock.h"

namespace {

constexpr uint32_t kIdleWaitMs = 30;

}  // namespace

void ProtocolPass() {
    if (g_bServerConnected.load()) ServeDriverQueue();
    if (g_ulAliveCounterMs.load() > g_ulAliveDelayMs) {
        AliveCycle();
        g_ulAliveCounterMs.store(0);
    }
    // Collecting acknowledgements are flushed by the timer thread; the loop only rests when
    // none is waiting.
    if (!AckSlotsInUse()) plat::SleepMs(kIdleWaitMs);
    ServeInterrogation(plat::GetTickCount());
}
