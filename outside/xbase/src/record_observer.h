// What an index attached to a table sees of its records: every record write passes through it
// before the bytes reach the file, so keys follow appends, changes, deletions and recalls.
#pragma once

#include <cstdint>
#include <span>

namespace xbase {

class RecordObserver {
public:
    virtual ~RecordObserver() = default;
    // oldRecord is empty for a record appended since the last write (it had no keys yet).
    // A negative result stops the write and is the error the table reports.
    virtual int recordWriting(uint32_t recNo, std::span<const char> oldRecord,
                              std::span<const char> newRecord) = 0;
    // The record's bytes are written (stored) or the write gave up. Keys changed by
    // recordWriting stay hidden from readers until then, so that no reader finds a key before its
    // record holds it.
    virtual int recordWritten(bool /*stored*/) { return 0; }
    // The table flushed its changes or gave up its locks; buffered index pages follow suit.
    virtual int tableFlushed() = 0;
};

}  // namespace xbase
