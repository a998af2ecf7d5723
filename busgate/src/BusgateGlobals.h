// Program-wide state of the driver, shared by its threads. Written once at start-up unless a
// comment says otherwise; what several threads change while they run is atomic.
#pragma once

#include <atomic>
#include <cstdint>

#include "BusgateConfig.h"
#include "kr/KrQueue.h"
#include "kr/QueueEntry.h"

constexpr int kBusCount = 2;

// Set once to end every loop; never cleared.
extern std::atomic<uint16_t> StopFlag;

// The configuration as read and cut at start-up (BoardLetter and OwnAddress may change while the
// CPs are opened, before any thread starts).
extern BusgateConfig g_config;

// The channels of one bus (Handle numbers of the access layer; -1 while closed).
struct BusChannels {
    std::atomic<int> nReceive{-1};
    std::atomic<int> nSend{-1};
};
extern BusChannels g_aBus[kBusCount];

// True while the driver is attached to the process-data server.
extern std::atomic<bool> g_bServerConnected;

// The running flag of each thread, shown by the '?' display.
enum BusgateThread : int {
    kThreadSndBus0,
    kThreadSndBus1,
    kThreadRcvBus0,
    kThreadRcvBus1,
    kThreadTimer,
    kThreadWorkOut,
    kThreadCount,
};
extern std::atomic<bool> g_abRunning[kThreadCount];
extern const char* const g_apszThreadName[kThreadCount];

// Switches of the command line.
struct BusgateSwitches {
    bool bDebug = false;          // /D, /x: console keys and datalogger
    bool bNoFtTimeout = false;    // /D0
    bool bDataLogger = false;     // /D, /F, /x
    bool bRecording = false;      // /F
    bool bTimeStamps = false;     // /T
    bool bNoServerAbort = false;  // /N
    bool bErrorWindow = false;    // /W: trace to the error output instead of the debug file
};
extern BusgateSwitches g_switches;

// The switches of the debug session: set from the command line at start, changed by the console
// keys while the transport's threads read them.
struct DebugView {
    std::atomic<bool> bDataLogger{false};     // /D, /F, /x; F9
    std::atomic<bool> bShortLines{false};     // s: lines start long
    std::atomic<bool> bSendView{true};        // F1, F5
    std::atomic<bool> bReceiveView{true};     // F6
    std::atomic<bool> bAliveView{true};       // F2
    std::atomic<uint8_t> ucBusMask{3};        // bit 0 bus 0, bit 1 bus 1; keys 1 and 2
    std::atomic<uint8_t> ucStationFilter{0};  // bus address shown alone, 0 none; Ctrl-Fn, c
};
extern DebugView g_debugView;

// Derived at start-up from AliveInterval.
extern uint32_t g_ulAliveDelayMs;    // AliveInterval * 1000
extern int32_t g_lStationTimeoutMs;  // AliveInterval * 3000
// Advanced by the timer thread, reset by the main loop after each alive cycle.
extern std::atomic<uint32_t> g_ulAliveCounterMs;

// The server station list handed to DosvConnectDrv/DosvDisconnectDrv: station indexes closed by
// 127 and 0.
extern uint16_t g_ausServerStations[64 + 2];

// SAPs: the partner SAP (PlcCount * SapsPerPlc + OwnAddress + 4) and the default SAP 3.
extern uint8_t g_ucPartnerSap;
extern uint8_t g_ucDefaultSap;

// The internal message queue: progress records of the shut-down sequence (0xABAB, n, 0).
KrQueue<QueueEntry>& InternalQueue();
