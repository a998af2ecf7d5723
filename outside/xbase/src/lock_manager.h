// Record, append and lock-all locks of one opened table, as open-file-description byte locks at
// the FoxPro-compatible offsets beyond the data:
//
//  | what              | offset                | length     |
//  | record r          | 0x7FFFFFFE - r        | 1          |
//  | header / append   | 0x7FFFFFFE            | 1          |
//  | lock all          | 0x77FFFFFF            | 0x07FFFFFF |
//
// Lock all covers every record byte, so it conflicts with any record lock held elsewhere. An
// exclusively opened table needs no locks: nobody else can open it.
#pragma once

#include <cstdint>
#include <set>

#include "file_io.h"

namespace xbase {

inline constexpr uint64_t kHeaderLockOffset = 0x7FFFFFFE;
inline constexpr uint64_t kLockAllOffset = 0x77FFFFFF;
inline constexpr uint64_t kLockAllLength = 0x07FFFFFF;

class LockManager {
public:
    LockManager(File& file, bool exclusive) : file_(file), exclusive_(exclusive) {}
    ~LockManager() { releaseAll(); }
    LockManager(const LockManager&) = delete;
    LockManager& operator=(const LockManager&) = delete;

    // Each gives true at once when locked (or already held), false when another holder has it.
    bool lockRecord(uint32_t recNo, LockKind kind);
    bool lockAll(LockKind kind);
    bool lockHeader();

    void unlockHeader();
    void unlockRecord(uint32_t recNo);
    void releaseRecords();  // every record lock, not lock all
    void releaseAll();

    // Whether this table may write record recNo without taking a lock first.
    bool covers(uint32_t recNo) const;
    bool holdsAll() const { return exclusive_ || all_; }
    bool holdsHeader() const { return exclusive_ || header_; }
    bool exclusive() const { return exclusive_; }
    bool holdsAny() const { return all_ || header_ || !records_.empty(); }

private:
    File& file_;
    bool exclusive_;
    bool all_ = false;
    bool header_ = false;
    std::set<uint32_t> records_;
};

}  // namespace xbase
