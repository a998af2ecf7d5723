// The main loop: console keys, the debug session's datalogger, the file transfer and the
// protocol's pass.
#include "BusgateMainLoop.h"

#include "BusgateConsoleKeys.h"
#include "BusgateGlobals.h"
#include "BusgateKeyInput.h"
#include "DebugConsole.h"
#include "FdlProtocol.h"
#include "FileTransfer.h"
#include "platform/clock.h"

void RunMainLoop(const volatile std::sig_atomic_t& bStopRequested) {
    DebugConsole console;
    BusgateConsoleKeys keys(console);
    BusgateKeyInput input = BusgateKeyInput::FromConsole();
    while (!StopFlag) {
        if (bStopRequested) StopFlag = 1;
        for (int nKey = 0; !StopFlag && (nKey = input.Next()) != BusgateKeyInput::kNoKey;)
            keys.Key(nKey);
        if (StopFlag) break;
        MoveDataLogEntry();
        FileTransferStep(plat::GetTickCount());
        ProtocolPass();
    }
    // What the datalogger still holds reaches the recorder and the console before the end.
    while (MoveDataLogEntry()) {
    }
}
