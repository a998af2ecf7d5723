/*
 * Turns two successive processor-time readings from the source into a usage percentage, keeping
 * only the latest reading between calls.
 */
#include "procinfo/cpu_usage.h"

CCpuUsage::CCpuUsage(const procinfo::ProcessSource& source) : m_source(source) {}

double CCpuUsage::GetCpuUsage(uint32_t ulProcessId) {
    const std::optional<uint64_t> cpuNs = m_source.CpuTimeNs(ulProcessId);
    const uint64_t wallNs = m_source.NowNs();
    if (!cpuNs) {
        m_last.reset();
        return 0.0;
    }
    const std::optional<Sample> previous = m_last;
    m_last = Sample{*cpuNs, wallNs};
    // Requiring a strictly later wall time also rules out a division by zero. Example: 50 ms of
    // CPU time over 1000 ms of wall time gives 100 × 50 / 1000 = 5.0.
    if (!previous || *cpuNs < previous->cpuNs || wallNs <= previous->wallNs) return 0.0;
    return 100.0 * static_cast<double>(*cpuNs - previous->cpuNs) /
           static_cast<double>(wallNs - previous->wallNs);
}
