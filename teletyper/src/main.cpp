// Teletyper: prints each due entry of TESSERA's event log as one line on a serial printer and
// marks it as printed, until Esc, SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "Teletyper.h"
#include "TeletyperSettings.h"
#include "kr/KrDebugOutput.h"
#include "kr/KrGranularity.h"
#include "kr/KrThrow.h"
#include "platform/process.h"
#include "platform/stop_signals.h"
#include "platform/suite_version.h"

namespace {

constexpr size_t kPoolBytes = 0x4000000;

constexpr char kUsage[] =
    "usage: Teletyper\n"
    "       Teletyper --help | --version\n"
    "Prints each due entry of the event log _EVENTLOG in $TESSERA_DIR (else the suite's TESSERA\n"
    "folder) on the serial printer of section [Teletyper] in Tessera2000.ini and marks it as\n"
    "printed, until Esc, SIGINT or SIGTERM.\n";

volatile std::sig_atomic_t g_nStopSignal = 0;

extern "C" void RequestStop(int nSignal) { g_nStopSignal = nSignal; }

}  // namespace

int main(int argc, char** argv) {
    if (const int nExit = plat::AnswerHelpOrVersion(argc, argv, "Teletyper", kUsage); nExit >= 0) {
        return nExit;
    }
    KrGranularity::_AllocMem(kPoolBytes);
    OpenDebugEx("Teletyper.err", "NEXA_DEBUG_FILE");
    plat::InstallStopSignalHandler(RequestStop);
    // Whoever watches the console (or a file it goes to) sees each line as it is printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    try {
        const std::filesystem::path directory = plat::TesseraDirectory();
        const TeletyperSettings settings =
            ReadTeletyperSettings((directory / "Tessera2000.ini").c_str());
        PrintStartupLines(settings, stdout);
        return RunTeletyper(settings, directory.c_str(), g_nStopSignal);
    } catch (const KrError& error) {
        std::printf("%s\n", error.GetCharPtr());
    } catch (...) {
        std::printf("unknown exception\n");
    }
    return 0;
}
