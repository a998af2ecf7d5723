// Per-process CPU usage reader: processor time used between two calls, in percent of one
// processor.
#pragma once

#include <cstdint>
#include <optional>

#include "procinfo/process_source.h"

class CCpuUsage {
public:
    // The source must outlive the reader.
    explicit CCpuUsage(const procinfo::ProcessSource& source = procinfo::SystemProcesses());

    // Share of processor time the process used since the previous call on this instance, in
    // percent of one processor (above 100 for a busy multithreaded process), never negative.
    // The first call only records the starting point and returns 0; so does a call after the
    // process could not be read or its time went back (a new process under a reused id).
    double GetCpuUsage(uint32_t ulProcessId);

private:
    struct Sample {
        uint64_t cpuNs;
        uint64_t wallNs;
    };

    const procinfo::ProcessSource& m_source;
    std::optional<Sample> m_last;
};
