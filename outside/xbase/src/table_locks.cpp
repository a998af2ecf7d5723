// Taking and giving up the locks of a table, and re-reading what a lock makes trustworthy.
#include "lock_wait.h"
#include "table.h"
#include "xbase/xbase_codes.h"

namespace xbase {

bool Table::waitForLockHeader() {
    return waitForLock([&] { return locks_->lockHeader(); });
}

int Table::rereadCurrent() {
    raCount_ = 0;
    if (changed_ || eof_ || recNo_ == 0) return kSuccess;
    resetMemos();
    return readRecord(recNo_, false);
}

int Table::lockRecord(uint32_t recNo, bool keepOthers, LockKind kind) {
    if (!keepOthers) {
        if (int rc = writeCurrent(); rc < 0) return rc;
        locks_->releaseRecords();
    }
    if (options_.readOnly) kind = LockKind::kRead;
    if (!locks_->lockRecord(recNo, kind)) return kLocked;
    raCount_ = 0;  // the locked record, reached later by a skip, must come from the file
    if (int rc = refreshCount(); rc < 0) return rc;
    return recNo == recNo_ ? rereadCurrent() : kSuccess;
}

int Table::lockAll(LockKind kind) {
    if (locks_->holdsAll()) return kSuccess;
    if (options_.readOnly) kind = LockKind::kRead;
    if (!locks_->lockAll(kind)) return kLocked;
    if (int rc = loadCount(); rc < 0) return rc;
    return rereadCurrent();
}

int Table::unlock() {
    int rc = flush();
    locks_->releaseAll();
    raCount_ = 0;
    return rc;
}

}  // namespace xbase
