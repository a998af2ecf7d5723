// The program-wide state shared by the driver's threads.
#include "BusgateGlobals.h"

std::atomic<uint16_t> StopFlag{0};
BusgateConfig g_config;
BusChannels g_aBus[kBusCount];
std::atomic<bool> g_bServerConnected{false};
std::atomic<bool> g_abRunning[kThreadCount] = {};
const char* const g_apszThreadName[kThreadCount] = {
    "SndBus0", "SndBus1", "RcvBus0", "RcvBus1", "Timer", "WorkOut",
};
BusgateSwitches g_switches;
DebugView g_debugView;
uint32_t g_ulAliveDelayMs = 0;
int32_t g_lStationTimeoutMs = 0;
std::atomic<uint32_t> g_ulAliveCounterMs{0};
uint16_t g_ausServerStations[64 + 2] = {127, 0};
uint8_t g_ucPartnerSap = 0;
uint8_t g_ucDefaultSap = 0;

KrQueue<QueueEntry>& InternalQueue() {
    // Built on first use: its list takes memory from the pool, which start-up reserves first.
    static KrQueue<QueueEntry> queue(false);
    return queue;
}
