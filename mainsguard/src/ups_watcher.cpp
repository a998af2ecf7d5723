#include "ups_watcher.h"

#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/shared_memory.h"
#include "platform/spawn.h"

namespace {

constexpr const char* kShutdownScript = "shutdownNEXA.sh";
constexpr const char* kPressAnyKey = "Press any key to exit the program";

// The server and its clients take another name from NEXA_MEM_NAME (so that private servers can
// run side by side); the watcher follows them.
bool NexaLoaded() {
    const char* pszName = std::getenv("NEXA_MEM_NAME");
    return plat::SharedMemory::Exists(pszName != nullptr && *pszName != '\0' ? pszName
                                                                             : "NEXA_MEM");
}

}  // namespace

UpsWatcher::UpsWatcher(const WardexBinding& wardex, std::FILE* pOut, SleepFunction sleep,
                       std::filesystem::path tesseraDir)
    : m_wardex(wardex),
      m_pOut(pOut),
      m_sleep(std::move(sleep)),
      m_pathTessera(std::move(tesseraDir)) {}

int UpsWatcher::Run(std::span<const char* const> args) {
    std::fputs("Mainsguard V1.2\n", m_pOut);
    m_wardex.pfnOpen(&m_hWardex);
    char szProduct[wardex::kProductTextSize] = {};
    const int nInit = m_wardex.pfnInitialise(m_hWardex, szProduct);
    szProduct[sizeof szProduct - 1] = '\0';
    std::fprintf(m_pOut, "\t\t Wardex : %s\n\n", szProduct);

    UpsTimes times;
    if (args.empty()) {
        std::fputs("Mainsguard has been startet without parameters.\n", m_pOut);
        std::fputs("Shutdowntime and Powerfailtime have both been set to 30 seconds.\n\n", m_pOut);
    } else if (!ParseArguments(args, times, m_pOut)) {
        std::fputs(kUsageText, m_pOut);
        std::fputc('\n', m_pOut);  // the usage is the last the console shows
        return kExitArguments;
    }
    std::fputs(
        nInit == wardex::kOk ? "Wardex initialized\n\n" : "Wardex could not be initialized !\n\n",
        m_pOut);

    ApplyTimes(times);

    if (const std::optional<int> nExit = WaitForShutdown()) return *nExit;
    if (NexaLoaded()) return UnloadNexa();
    std::fputs("NEXA is currently NOT loaded.\n\n", m_pOut);
    std::fputs("You can shutdown your workstation now.\n", m_pOut);
    return CloseAndExit(kExitNotLoaded);
}

// Stores the settings only when a time was really changed.
void UpsWatcher::ApplyTimes(UpsTimes& times) {
    if (times.bSetShutdownTime) {
        times.bSetShutdownTime =
            ApplyTime(times.usShutdownTime, m_wardex.pfnReadShutdownTime,
                      m_wardex.pfnSetShutdownTime, "ERROR - Shutdowntime could not be set !",
                      "Shutdowntime has been set to %i seconds\n\n");
    }
    if (times.bSetPowerFailTime) {
        times.bSetPowerFailTime =
            ApplyTime(times.usPowerFailTime, m_wardex.pfnReadPowerFailTime,
                      m_wardex.pfnSetPowerFailTime, "ERROR - Powerfailtime could not be set !",
                      "Powerfailtime has been set to %i seconds\n\n");
    }
    if (times.bSetShutdownTime || times.bSetPowerFailTime) m_wardex.pfnStore(m_hWardex);
}

// A time that the UPS already has is left alone; returns whether the time needs storing.
bool UpsWatcher::ApplyTime(uint16_t usWanted, wardex::ReadWordProc pfnRead,
                           wardex::SetWordProc pfnSet, const char* pszError,
                           const char* pszSetFormat) {
    uint16_t usCurrent = 0;
    if (pfnRead(m_hWardex, &usCurrent) == wardex::kOk && usCurrent == usWanted) return false;
    if (pfnSet(m_hWardex, usWanted) != wardex::kOk) {
        std::fputs(pszError, m_pOut);
    } else if (pfnRead(m_hWardex, &usCurrent) == wardex::kOk) {
        std::fprintf(m_pOut, pszSetFormat, usCurrent);
    }
    return true;
}

std::optional<int> UpsWatcher::WaitForShutdown() {
    for (;;) {
        uint16_t usStatus = 0;
        const int nWdxStatus = m_wardex.pfnReadShutdownStatus(m_hWardex, &usStatus);
        if (nWdxStatus != wardex::kOk) {
            std::fprintf(m_pOut, "ERROR RETRIEVING SHUTDOWNSTATUS !\n%s\n", kPressAnyKey);
            return kExitError;
        }
        if (usStatus != 0) return std::nullopt;
        if (!NexaLoaded()) {
            std::fputs("The NEXA is currently NOT loaded.\nMainsguard will exit now.\n", m_pOut);
            return kExitUnloaded;
        }
        std::fprintf(m_pOut, "WDX_STATUS : %i\tSHUTDOWN_STATUS : %i\n", nWdxStatus, usStatus);
        std::fflush(m_pOut);
        m_sleep(kStatusPollMs);
    }
}

// Runs exactly the script in the TESSERA directory (never one found on a search path) and gives
// the server up to a minute to go, reporting success as soon as it has gone. A script that ends
// with a failure status while the server is still there is a failure at once: waiting out the
// minute would only cost the UPS's battery.
int UpsWatcher::UnloadNexa() {
    std::fputs("NEXA is currently loaded, shutdown is in progress\n\n", m_pOut);
    std::fputs("Trying to unload the NEXA .........\n\n", m_pOut);
    std::fputs("This will take about 1 Minute\n\n", m_pOut);
    const std::filesystem::path pathScript = m_pathTessera / kShutdownScript;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(pathScript, ec) ||
        ::access(pathScript.c_str(), R_OK) != 0) {
        std::fprintf(m_pOut, "\nPlease check whether \"%s\" is located in %s\n\n%s\n",
                     kShutdownScript, (m_pathTessera / "").c_str(), kPressAnyKey);
        return kExitError;
    }
    std::fflush(m_pOut);
    const std::optional<pid_t> pidScript = plat::SpawnScript(pathScript, {});
    std::optional<int> nScriptExit;
    bool bGone = false;
    for (int i = 0; pidScript && i < kUnloadChecks && !bGone; ++i) {
        m_sleep(kUnloadCheckMs);
        bGone = !NexaLoaded();
        if (!nScriptExit) nScriptExit = plat::WaitProcess(*pidScript, 0);
        if (!bGone && nScriptExit.value_or(0) != 0) {
            std::fflush(m_pOut);
            std::fprintf(stderr, "Mainsguard: %s ended with exit status %d\n", pathScript.c_str(),
                         *nScriptExit);
            break;
        }
    }
    if (pidScript && !nScriptExit) plat::WaitProcess(*pidScript, 0);
    if (!bGone) {
        std::fputs("Failed unloading the NEXA !!!\n\n\n", m_pOut);
        return CloseAndExit(kExitError);
    }
    std::fputs("The NEXA has successfully been shut down !\n", m_pOut);
    std::fputs("\tYou can shutdown your workstation now.\n", m_pOut);
    return CloseAndExit(kExitUnloaded);
}

int UpsWatcher::CloseAndExit(int nExitCode) {
    m_wardex.pfnClose(m_hWardex);
    std::fflush(m_pOut);
    return nExitCode;
}
