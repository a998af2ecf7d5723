/*
 * Drives the sampling. Start marks the beginning of a report period; Step either prints one
 * console sample or, once kReportPeriodMs has passed, writes the report; Run repeats Step with
 * kSamplePeriodMs sleeps until the stop flag is set. MyPsapi's report flag is on only for the
 * report's enumeration, so only that pass sends per-process lines to the log.
 */
#include "cpu_monitor.h"

CpuMonitor::CpuMonitor(MonitorClock& clock, MyPsapi& psapi, RingLog& log, std::FILE* pConsole,
                       bool bRewriteInPlace)
    : m_clock(clock),
      m_psapi(psapi),
      m_log(log),
      m_pConsole(pConsole),
      m_bRewriteInPlace(bRewriteInPlace) {}

void CpuMonitor::Start() { m_ulPeriodStart = m_clock.TickCount(); }

void CpuMonitor::Step() {
    // The unsigned subtraction stays correct across the 2^32 wrap. For example, a start of
    // 4294967040 and a tick of 256 give 512.
    if (m_clock.TickCount() - m_ulPeriodStart < kReportPeriodMs) {
        std::fputs("actual: ", m_pConsole);
        m_psapi.EnumerateProcesses();
        std::fputs(m_bRewriteInPlace ? "          \r" : "\n", m_pConsole);
    } else {
        Report();
    }
    std::fflush(m_pConsole);
}

void CpuMonitor::Report() {
    m_psapi.SetReport(true);
    std::fputs("\r\n", m_pConsole);
    const SYSTEMTIME st = m_clock.UtcNow();
    char szStamp[64];
    std::snprintf(szStamp, sizeof szStamp, "%4.4d-%2.2d-%2.2d %2.2d:%2.2d\r\n", st.wYear, st.wMonth,
                  st.wDay, st.wHour, st.wMinute);
    m_log.WriteLog(szStamp);
    m_psapi.EnumerateProcesses();
    m_psapi.SetReport(false);
    m_log.WriteLog("\r\n");
    // The next period is measured from the end of this report.
    m_ulPeriodStart = m_clock.TickCount();
}

void CpuMonitor::Run(const volatile std::sig_atomic_t& bStop) {
    while (!bStop) {
        Step();
        m_clock.Sleep(kSamplePeriodMs);
    }
}
