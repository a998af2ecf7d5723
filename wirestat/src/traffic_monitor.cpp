/*
 * Drives the main thread: Run sleeps a second and closes it on every adapter through OneSecond.
 * Once the period has passed, it calls EndPeriod to write each report and reset the statistics.
 */
#include "traffic_monitor.h"

#include "platform/clock.h"
#include "wirestat_settings.h"

namespace {

constexpr uint32_t kSecondMs = 1000;
constexpr uint32_t kStopCheckMs = 100;

// Sleeps one second unless a stop request comes first; false when it came.
bool SleepOneSecond(const volatile std::sig_atomic_t& bStop) {
    // Ten 100 ms steps, so a stop request is seen within about 100 ms.
    for (uint32_t ulSlept = 0; ulSlept < kSecondMs; ulSlept += kStopCheckMs) {
        if (bStop) return false;
        plat::SleepMs(kStopCheckMs);
    }
    return !bStop;
}

}  // namespace

TrafficMonitor::TrafficMonitor(AdapterList& adapters, RingLog& log, std::FILE* pConsole,
                               const char* pszIniFile, uint32_t ulPeriodMs, bool bTerminal)
    : _adapters(adapters),
      _log(log),
      _pConsole(pConsole),
      _pszIniFile(pszIniFile),
      _ulPeriodMs(ulPeriodMs),
      _bTerminal(bTerminal) {}

void TrafficMonitor::Start() {
    for (auto& pAdapter : _adapters) pAdapter->ResetStatistics();
    _ulPeriodStart = plat::GetTickCount();
}

void TrafficMonitor::Run(const volatile std::sig_atomic_t& bStop) {
    while (SleepOneSecond(bStop)) {
        OneSecond();
        // Unsigned subtraction stays right when the tick count wraps; a 60000 ms period ends at
        // the first closed second at or past it.
        if (plat::GetTickCount() - _ulPeriodStart < _ulPeriodMs) continue;
        EndPeriod(plat::GetSystemTimeUtc());
    }
    // The seconds since the last report are not lost: the bytes of the running second close it,
    // and the partial period is reported.
    OneSecond();
    // On a terminal the load line ends with a carriage return, so a line feed keeps the report
    // from overwriting it.
    if (_bTerminal) std::fputs("\n", _pConsole);
    EndPeriod(plat::GetSystemTimeUtc());
}

void TrafficMonitor::OneSecond() {
    std::fputs("actual (Mbit/s)", _pConsole);
    int nAdapter = 0;
    for (auto& pAdapter : _adapters) {
        std::fprintf(_pConsole, " %d:%f", ++nAdapter, pAdapter->OneSecondUpdate());
    }
    std::fputs(_bTerminal ? "\r" : "\n", _pConsole);
    std::fflush(_pConsole);
}

void TrafficMonitor::EndPeriod(const SYSTEMTIME& stUtc) {
    // Read once, at the first report, and kept for all later periods.
    if (!_limits) _limits = ReadLimits(_pszIniFile);
    if (++_cPeriods % kAdapterListEvery == 0) WriteAdapterList(_adapters, _log);
    int nAdapter = 0;
    for (auto& pAdapter : _adapters) {
        pAdapter->WriteReport(++nAdapter, stUtc, *_limits, _log);
        pAdapter->ResetStatistics();
    }
    // Restarted after the reports, so the time spent writing them does not count toward the next
    // period.
    _ulPeriodStart = plat::GetTickCount();
}
