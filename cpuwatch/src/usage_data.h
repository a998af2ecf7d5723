// One process's CPU usage reader and its statistics over the current minute.
#pragma once

#include <limits>

#include "procinfo/cpu_usage.h"

class UsageData : public CCpuUsage {
public:
    using CCpuUsage::CCpuUsage;

    // Forgets the minute's samples; the reader keeps its starting point.
    void ResetStatistics() {
        m_dSum = 0;
        m_dCount = 0;
        m_dMin = std::numeric_limits<double>::max();
        m_dMax = 0;
    }

    double m_dSum = 0;    // sum of the one-second usages
    double m_dCount = 0;  // number of samples
    double m_dMin = std::numeric_limits<double>::max();
    double m_dMax = 0;
};
