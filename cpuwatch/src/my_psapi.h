// Samples every process once per pass: shows the busy ones on the console line, and on a report
// pass writes each process's minute statistics to the log.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>

#include "kr/RingLog.h"
#include "procinfo/psapi.h"
#include "usage_data.h"

class MyPsapi : public CPSAPI {
public:
    static constexpr double kConsoleThreshold = 5.0;  // percent

    // The log and the console must outlive this object.
    MyPsapi(RingLog& log, std::FILE* pConsole,
            const procinfo::ProcessSource& source = procinfo::SystemProcesses());

    void SetReport(bool bReport) { m_bReport = bReport; }

protected:
    bool OnProcess(const std::string& strName, uint32_t ulProcessId) override;

private:
    void Report(const std::string& strName, uint32_t ulProcessId, UsageData& usage);

    RingLog& m_log;
    std::FILE* m_pConsole;
    // Entries are kept for good: an id reused by a new process continues the old entry.
    std::map<uint32_t, UsageData> m_mapUsage;
    bool m_bReport = false;
};
