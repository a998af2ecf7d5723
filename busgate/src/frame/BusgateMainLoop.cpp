// The main loop: console keys and the protocol's pass.
#include "BusgateMainLoop.h"

#include "BusgateConsoleKeys.h"
#include "BusgateGlobals.h"
#include "FdlProtocol.h"
#include "platform/console_keys.h"

void RunMainLoop(const volatile std::sig_atomic_t& bStopRequested) {
    BusgateConsoleKeys keys;
    while (!StopFlag) {
        if (bStopRequested) StopFlag = 1;
        while (!StopFlag && plat::KbHit()) keys.Key(plat::GetKey());
        if (StopFlag) break;
        ProtocolPass();
    }
}
