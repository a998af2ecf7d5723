// Byte-range locks of a table.
#include "lock_manager.h"

#include "dbf_layout.h"

namespace xbase {

bool LockManager::lockRecord(uint32_t recNo, LockKind kind) {
    if (exclusive_ || all_ || records_.contains(recNo)) return true;
    if (recNo == 0 || recNo > kMaxRecordCount) return false;
    if (!file_.tryLock(kHeaderLockOffset - recNo, 1, kind)) return false;
    records_.insert(recNo);
    return true;
}

bool LockManager::lockAll(LockKind kind) {
    if (exclusive_ || all_) return true;
    if (!file_.tryLock(kLockAllOffset, kLockAllLength, kind)) return false;
    all_ = true;
    // The range now covers the record bytes this table held on its own; releasing them would
    // punch holes into it, so they are simply forgotten.
    records_.clear();
    return true;
}

bool LockManager::lockHeader() {
    if (exclusive_ || header_) return true;
    if (!file_.tryLock(kHeaderLockOffset, 1, LockKind::kWrite)) return false;
    header_ = true;
    return true;
}

void LockManager::unlockHeader() {
    if (!header_) return;
    file_.unlock(kHeaderLockOffset, 1);
    header_ = false;
}

void LockManager::unlockRecord(uint32_t recNo) {
    if (records_.erase(recNo) != 0) file_.unlock(kHeaderLockOffset - recNo, 1);
}

void LockManager::releaseRecords() {
    for (uint32_t recNo : records_) file_.unlock(kHeaderLockOffset - recNo, 1);
    records_.clear();
}

void LockManager::releaseAll() {
    releaseRecords();
    unlockHeader();
    if (all_) file_.unlock(kLockAllOffset, kLockAllLength);
    all_ = false;
}

bool LockManager::covers(uint32_t recNo) const {
    return exclusive_ || all_ || records_.contains(recNo);
}

}  // namespace xbase
