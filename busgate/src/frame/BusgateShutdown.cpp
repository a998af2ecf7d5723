// The shut-down sequence and the fatal error.
#include "BusgateShutdown.h"

#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "BusgateGlobals.h"
#include "BusgateMessages.h"
#include "DebugConsole.h"
#include "FdlTransport.h"
#include "Recorder.h"
#include "nexa/nexa.h"
#include "platform/beep.h"

namespace {

// Every progress record carries this value as its kind, and the last record of the sequence
// carries it as its step as well, so the end of the shut-down is a record (0xABAB, 0xABAB, 0).
constexpr int32_t kProgressKind = 0xABAB;
// 101 waits of 100 ms bound the wait for the bus threads to about ten seconds; message 27 is
// printed once, at the thirtieth wait, about three seconds in.
constexpr int kThreadWaits = 101;
constexpr int kThreadWaitNotice = 30;

void PostProgress(int32_t lStep) { InternalQueue().PutFront({kProgressKind, lStep, 0}); }

void Sleep(int nMilliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(nMilliseconds));
}

// True while any of the four bus threads still has its g_abRunning flag set; the timer and
// work-out threads are not checked.
bool BusThreadsRunning() {
    for (const BusgateThread thread :
         {kThreadSndBus0, kThreadSndBus1, kThreadRcvBus0, kThreadRcvBus1}) {
        if (g_abRunning[thread]) return true;
    }
    return false;
}

}  // namespace

void RunShutdown(int nCode) {
    StopFlag = 1;
    StopRecording();
    if (nCode != 0) PrintMessage(22, static_cast<unsigned>(nCode));
    PostProgress(22);

    // Gives the threads time to see StopFlag before their rings go.
    Sleep(1000);
    FreeRings();

    if (g_bServerConnected) {
        PrintMessage(26);
        PostProgress(26);
        const int nResult = DosvDisconnectDrv(g_ausServerStations);
        g_bServerConnected = false;
        PrintMessage(30, static_cast<unsigned>(nResult));
    }

    PrintMessage(25);
    PostProgress(25);
    EndDebugSession();

    // Message 28 comes only when bus 0 has both a receive and a send channel.
    if (g_aBus[0].nReceive >= 0 && g_aBus[0].nSend >= 0) {
        PostProgress(28);
        PrintMessage(28);
    }
    for (int nBus = 0; nBus < kBusCount; ++nBus) {
        if (g_aBus[nBus].nSend < 0) continue;
        PrintMessage(24, static_cast<unsigned>(nBus));
        // The bus number goes into the upper 16 bits of the step: bus 1 gives 65536 + 24 = 65560.
        PostProgress(nBus * 65536 + 24);
        PrintMessage(30, 0u);
    }

    for (int nWait = 0; nWait < kThreadWaits && BusThreadsRunning(); ++nWait) {
        if (nWait == kThreadWaitNotice) PrintMessage(27);
        Sleep(100);
    }
    PostProgress(kProgressKind);
}

void FatalError(int n, ...) {
    plat::Beep(440, 300);
    plat::Beep(220, 300);
    PrintMessage(0);
    va_list args;
    va_start(args, n);
    PrintMessageV(n, args);
    va_end(args);
    ConsolePrintf("\n\r");
    // Code 1 makes the shut-down print message 22 with the code before its own steps.
    RunShutdown(1);
    std::exit(1);
}
