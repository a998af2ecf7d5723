// The main thread's work: the load line every second, the report every period.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "adapter_open.h"
#include "kr/RingLog.h"
#include "platform/win_types.h"

class TrafficMonitor {
public:
    static constexpr uint32_t kPeriodMs = 60000;
    static constexpr uint32_t kAdapterListEvery = 100;  // periods

    // The adapters, log and console must outlive the monitor. Limits are read from pszIniFile
    // at the first report. On a terminal (bTerminal) each second rewrites the load line in place;
    // into a file or pipe every second's line ends with a line feed instead.
    TrafficMonitor(AdapterList& adapters, RingLog& log, std::FILE* pConsole, const char* pszIniFile,
                   uint32_t ulPeriodMs = kPeriodMs, bool bTerminal = true);

    // Resets the statistics and starts the first period.
    void Start();
    // One second after another until bStop is set; then the partial period is reported.
    void Run(const volatile std::sig_atomic_t& bStop);

    // Closes one second on every adapter and prints the load line.
    void OneSecond();
    // Reports every adapter with stUtc as the period's time and starts the next period; every
    // 100th period the adapter list comes first.
    void EndPeriod(const SYSTEMTIME& stUtc);

private:
    AdapterList& _adapters;
    RingLog& _log;
    std::FILE* _pConsole;
    const char* _pszIniFile;
    uint32_t _ulPeriodMs;
    bool _bTerminal;
    std::optional<ReportLimits> _limits;
    uint32_t _cPeriods = 0;
    uint32_t _ulPeriodStart = 0;
};
