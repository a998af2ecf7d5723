/*
 * Walks the source's process list and hands each entry to OnProcess until it declines.
 */
#include "procinfo/psapi.h"

CPSAPI::CPSAPI(const procinfo::ProcessSource& source) : m_source(source) {}

void CPSAPI::EnumerateProcesses() {
    for (const procinfo::ProcessEntry& entry : m_source.ListProcesses()) {
        if (!OnProcess(entry.name, entry.pid)) return;
    }
}
