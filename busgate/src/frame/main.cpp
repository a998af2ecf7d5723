// Busgate: the FDL driver between one or two field buses and the process-data server.
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "BusgateCommandLine.h"
#include "BusgateConsoleKeys.h"
#include "BusgateGlobals.h"
#include "BusgateMainLoop.h"
#include "BusgateMessages.h"
#include "BusgateSecondInstance.h"
#include "BusgateShutdown.h"
#include "BusgateStartup.h"
#include "FdlTransport.h"
#include "FileTransfer.h"
#include "kr/KrDebugOutput.h"
#include "kr/KrGranularity.h"
#include "kr/KrThrow.h"
#include "platform/named_mutex.h"
#include "platform/process.h"
#include "platform/stop_signals.h"
#include "platform/suite_version.h"

namespace {

constexpr size_t kPoolBytes = 16u << 20;
constexpr unsigned kVersion[3] = {1, 4, 2};
constexpr const char* kConfigName = "Busgate.CFG";
constexpr int kTransferFailed = 1;

volatile std::sig_atomic_t g_bStopRequested = 0;

extern "C" void RequestStop(int) { g_bStopRequested = 1; }

bool PathExists(const std::string& strPath) {
    std::error_code ec;
    return std::filesystem::exists(strPath, ec);
}

int RefuseCommandLine(const std::string& strReason) {
    std::fprintf(
        stderr,
        "Busgate: %s\nUsage: Busgate [options] [server path]; Busgate /H lists the options\n",
        strReason.c_str());
    return 2;
}

int PrintHelp(const BusgateCommandLine& commandLine) {
    if (commandLine.bHelpUsage) PrintBusgateUsage();
    PrintKeyList();
    std::fputs("\n", stderr);
    std::fputs(kBusgatePathNote, stderr);
    return 0;
}

// A driver runs already: only the requests that address it are served.
int ServeSecondInstance(const BusgateCommandLine& commandLine) {
    if (commandLine.bRemove) return RemoveRunningDriver();
    if (commandLine.bQuery) {
        return QueryRunningDriver(commandLine.usQueryFirst, commandLine.usQueryLast);
    }
    if (commandLine.bRunInfo) {
        ConsolePrintf("\n\rdriver is running");
        return 0;
    }
    FatalError(7, "BUSGATE");
}

int RunBusgate(const std::vector<std::string>& vecArgs) {
    std::filesystem::path configFile = plat::TesseraDirectory() / kConfigName;
    g_commandLine = ParseBusgateCommandLine(vecArgs, PathExists);
    const BusgateCommandLine& commandLine = g_commandLine;
    if (!commandLine.strError.empty()) return RefuseCommandLine(commandLine.strError);
    if (commandLine.bInvalidVersion) {
        PrintMessage(33, 2);
        return 0;
    }
    g_switches = commandLine.switches;
    if (!commandLine.strConfigPath.empty()) configFile = commandLine.strConfigPath;

    // Held for the whole run: the lock marks the running driver for any later instance.
    plat::NamedMutex mutex("BusgateExists");
    if (!mutex.IsOpen()) {
        std::fprintf(stderr, "Busgate: cannot create the lock file of BusgateExists in %s\n",
                     plat::RuntimeDirectory().c_str());
        return 1;
    }
    if (!mutex.TryLock()) return ServeSecondInstance(commandLine);

    if (commandLine.bRunInfo) {
        PrintMessage(8);
        return 0;
    }
    if (commandLine.bHelp) return PrintHelp(commandLine);
    if (commandLine.bRemove || commandLine.bQuery) FatalError(8);
    // A file transfer needs no server: the driver goes on without one.
    if (commandLine.bFileTransfer) g_switches.bNoServerAbort = true;

    ClearAckSlots();
    StartDriver(commandLine, configFile);
    RunMainLoop(g_bStopRequested);
    RunShutdown(0);
    // A script tells a failed or broken-off transfer by the exit code.
    return commandLine.bFileTransfer && !FileTransferOk() ? kTransferFailed : 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Answered before the banner so that the line stands alone, as every program of the suite gives
    // it.
    if (argc == 2 && std::string_view(argv[1]) == "--version") return plat::PrintVersion("Busgate");
    KrGranularity::_AllocMem(kPoolBytes);
    PrintMessage(16, kVersion[0], kVersion[1], kVersion[2]);
    OpenDebugEx("Busgate.err", "NEXA_DEBUG_FILE");
    plat::InstallStopSignalHandler(RequestStop);
    try {
        return RunBusgate(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const KrError& error) {
        std::printf("%s\n", error.GetCharPtr());
    } catch (...) {
        std::printf("unknown exception\n");
    }
    return 1;
}
