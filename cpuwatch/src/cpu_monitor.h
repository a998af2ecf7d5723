// The monitor's main loop: a console line every second, a log report every minute.
#pragma once

#include <csignal>
#include <cstdint>
#include <cstdio>

#include "kr/RingLog.h"
#include "monitor_clock.h"
#include "my_psapi.h"

class CpuMonitor {
public:
    static constexpr uint32_t kReportPeriodMs = 60000;
    static constexpr uint32_t kSamplePeriodMs = 1000;
    // The size Cpuwatch.log may reach before it is rewritten from its start.
    static constexpr uint64_t kLogLimit = 20000000;

    // All references must outlive the monitor. With bRewriteInPlace (a terminal) each console
    // line is overwritten by the next one; otherwise every line ends with a line feed.
    CpuMonitor(MonitorClock& clock, MyPsapi& psapi, RingLog& log, std::FILE* pConsole,
               bool bRewriteInPlace);

    // The report period starts now.
    void Start();

    // One pass: a console sample, or the report once the period is over.
    void Step();

    // Passes once per second until bStop is set.
    void Run(const volatile std::sig_atomic_t& bStop);

private:
    void Report();

    MonitorClock& m_clock;
    MyPsapi& m_psapi;
    RingLog& m_log;
    std::FILE* m_pConsole;
    bool m_bRewriteInPlace;
    uint32_t m_ulPeriodStart = 0;
};
