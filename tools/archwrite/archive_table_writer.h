// Writes an archive table (POINTID, TIME, VAL, STS) and its index through the xBase engine.
#pragma once

#include <string>

#include "archive_entries.h"
#include "xbase/xbase_api.h"

namespace archwrite {

// Owns its engine context and the table, which it creates at path (without extension) for
// exclusive use, with the index tags PTIDTIME, TIMEPTID and TIME unless withIndex is false.
class ArchiveTableWriter {
public:
    ArchiveTableWriter();
    ~ArchiveTableWriter();
    ArchiveTableWriter(const ArchiveTableWriter&) = delete;
    ArchiveTableWriter& operator=(const ArchiveTableWriter&) = delete;

    // False when the table cannot be created (replace false and the table exists, or the folder
    // cannot be written).
    bool Create(const std::string& path, bool withIndex, bool replace);
    bool Append(const Entry& entry);
    // Writes what is pending and closes the table; false when that fails.
    bool Close();
    long Count() const { return count_; }

private:
    CODE4 code4_;
    DATA4* data_ = nullptr;
    FIELD4* fields_[4] = {};
    long count_ = 0;
};

}  // namespace archwrite
