/*
 * Each enumeration calls OnProcess once per process. OnProcess folds that sample into the
 * statistics kept under the process id, then either shows a busy process on the console or, on a
 * report pass, logs and resets its statistics.
 */
#include "my_psapi.h"

MyPsapi::MyPsapi(RingLog& log, std::FILE* pConsole, const procinfo::ProcessSource& source)
    : CPSAPI(source), m_log(log), m_pConsole(pConsole) {}

bool MyPsapi::OnProcess(const std::string& strName, uint32_t ulProcessId) {
    // A UsageData is constructed with Source() only for an id not seen before; later passes reuse
    // it.
    UsageData& usage = m_mapUsage.try_emplace(ulProcessId, Source()).first->second;
    const double dUsage = usage.GetCpuUsage(ulProcessId);
    if (dUsage > usage.m_dMax) usage.m_dMax = dUsage;
    if (dUsage < usage.m_dMin) usage.m_dMin = dUsage;
    usage.m_dSum += dUsage;
    usage.m_dCount += 1;

    if (m_bReport) {
        Report(strName, ulProcessId, usage);
    } else if (dUsage >= kConsoleThreshold) {
        std::fprintf(m_pConsole, " %s(%d): %2.0f%%", strName.c_str(), static_cast<int>(ulProcessId),
                     dUsage);
    }
    return true;
}

void MyPsapi::Report(const std::string& strName, uint32_t ulProcessId, UsageData& usage) {
    // A process whose minute had only zero samples is left out. m_dMin holds the largest double
    // only until the first sample, so this test depends on OnProcess having sampled at least once.
    if (usage.m_dMin > 0 || usage.m_dMax > 0 || usage.m_dSum > 0) {
        char szLine[256];
        // %.64s cuts names to 64 characters in the log, while the console shows them in full.
        std::snprintf(szLine, sizeof szLine, "%.64s(%d)\tmin=%2.1f max=%2.1f avg=%2.1f\r\n",
                      strName.c_str(), static_cast<int>(ulProcessId), usage.m_dMin, usage.m_dMax,
                      usage.m_dSum / usage.m_dCount);
        m_log.WriteLog(szLine);
    }
    usage.ResetStatistics();
}
