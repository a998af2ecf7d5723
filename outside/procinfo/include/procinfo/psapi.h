// Process enumerator: hands every running process to a per-process operation of a derived class.
#pragma once

#include <cstdint>
#include <string>

#include "procinfo/process_source.h"

class CPSAPI {
public:
    // The source must outlive the enumerator.
    explicit CPSAPI(const procinfo::ProcessSource& source = procinfo::SystemProcesses());
    virtual ~CPSAPI() = default;

    // Calls OnProcess once per running process in ascending id order; stops early when it
    // returns false. Processes that cannot be inspected are passed over.
    void EnumerateProcesses();

    const procinfo::ProcessSource& Source() const { return m_source; }

protected:
    virtual bool OnProcess(const std::string& strName, uint32_t ulProcessId) = 0;

private:
    const procinfo::ProcessSource& m_source;
};
