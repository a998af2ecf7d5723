// Sets the UPS times, waits until the UPS calls for a shutdown and then unloads the process-data
// server (present while the shared memory "NEXA_MEM" lives) through its shutdown script.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>

#include "arguments.h"
#include "wardex_binding.h"

class UpsWatcher {
public:
    static constexpr int kExitUnloaded = 0;  // also: the server went away while waiting
    static constexpr int kExitError = 1;
    static constexpr int kExitNotLoaded = 2;
    static constexpr int kExitArguments = 3;

    static constexpr uint32_t kStatusPollMs = 5000;
    static constexpr uint32_t kUnloadCheckMs = 1000;
    static constexpr int kUnloadChecks = 60;

    using SleepFunction = std::function<void(uint32_t ulMilliseconds)>;

    // The shutdown script is "shutdownNEXA.sh" in tesseraDir. pOut must outlive the watcher.
    UpsWatcher(const WardexBinding& wardex, std::FILE* pOut, SleepFunction sleep,
               std::filesystem::path tesseraDir);

    // Runs the whole watch with the program's arguments (without the program name) and returns
    // the exit code.
    int Run(std::span<const char* const> args);

private:
    void ApplyTimes(UpsTimes& times);
    bool ApplyTime(uint16_t usWanted, wardex::ReadWordProc pfnRead, wardex::SetWordProc pfnSet,
                   const char* pszError, const char* pszSetFormat);
    // Polls the shutdown status; returns an exit code when the watch ends before a shutdown.
    std::optional<int> WaitForShutdown();
    int UnloadNexa();
    int CloseAndExit(int nExitCode);

    WardexBinding m_wardex;
    std::FILE* m_pOut;
    SleepFunction m_sleep;
    std::filesystem::path m_pathTessera;
    uint32_t m_hWardex = 0;
};
