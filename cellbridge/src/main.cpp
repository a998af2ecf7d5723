// Cellbridge: polls the cells of CAN controller stacks and publishes them as process-data
// objects of the server; echoes the operator's acknowledgements.
#include <csignal>
#include <cstdio>

#include "CanDll.h"
#include "CanDriver.h"
#include "CanErrorHandler.h"
#include "CanSettings.h"
#include "kr/KrDebugOutput.h"
#include "kr/KrGranularity.h"
#include "kr/KrThrow.h"
#include "platform/process.h"
#include "platform/stop_signals.h"
#include "platform/suite_version.h"

namespace {

// 16 MiB for the pool that KrGranularity::_AllocMem sets up before any driver object is made.
constexpr size_t kPoolBytes = 16u << 20;

constexpr char kUsage[] =
    "usage: Cellbridge\n"
    "       Cellbridge --help | --version\n"
    "Polls the cells of the CAN controller stacks of section [CellbridgeSettings] in\n"
    "Tessera2000.ini (in $TESSERA_DIR, else the suite's TESSERA folder) into the process-data\n"
    "server's objects until Esc, $SHUTDOWN = 1, SIGINT or SIGTERM.\n";

// Written only by RequestStop from the signal handler, which is why it is a volatile
// std::sig_atomic_t; the driver gets its address and polls it.
volatile std::sig_atomic_t g_bStopRequested = 0;

extern "C" void RequestStop(int) { g_bStopRequested = 1; }

}  // namespace

int main(int argc, char** argv) {
    // A non-negative result means help or version was answered, and that result is the exit code.
    if (const int nExit = plat::AnswerHelpOrVersion(argc, argv, "Cellbridge", kUsage); nExit >= 0) {
        return nExit;
    }
    KrGranularity::_AllocMem(kPoolBytes);
    OpenDebugEx("Cellbridge.err", "NEXA_DEBUG_FILE");
    plat::InstallStopSignalHandler(RequestStop);
    try {
        const std::filesystem::path iniFile = plat::TesseraDirectory() / "Tessera2000.ini";
        // The error handler is declared before the settings, which keep a reference to it, so it
        // outlives them. The settings are read before the DLL is made because the DLL takes the
        // call delay.
        CanErrorHandler errorHandler;
        CanSettings settings(errorHandler, iniFile.c_str());
        settings.ReadSettings();
        CanDll dll(settings.GetCallDelay());
        CanDriver driver(settings, dll, errorHandler, &g_bStopRequested);
        return driver.Run();
    } catch (const KrError& error) {
        std::printf("%s\n", error.GetCharPtr());
    } catch (...) {
        std::printf("unknown exception\n");
    }
    // Reached only after an exception; the exit code is then 1.
    return 1;
}
