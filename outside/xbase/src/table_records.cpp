// Positioning, reading and writing records of a table.
#include <algorithm>
#include <cstring>

#include "block_cache_file.h"
#include "byte_order.h"
#include "field_codec.h"
#include "lock_wait.h"
#include "table.h"
#include "xbase/xbase_codes.h"

namespace xbase {
namespace {

// Reads ahead this much while skipping forward, and writes batched appends in blocks this large.
constexpr size_t kReadAheadBytes = 128 * 1024;
// appendBatched flushes a batch before adding a record would take it past this size. A read-ahead
// fill with 100-byte records holds 131072 / 100 = 1310 records.
constexpr size_t kAppendBlockBytes = 256 * 1024;

}  // namespace

// Record numbers start at 1. For example, header length 97, record length 50 and recNo 3 give
// offset 97 + 2 × 50 = 197.
uint64_t Table::recordOffset(uint32_t recNo) const {
    return header_.headerLength + uint64_t{recNo - 1} * header_.recordLength;
}

// The blank record is spaces, with zero bytes only in the fields that isBinaryField picks out.
// Appends, setEof, failed reads and blank all copy it.
void Table::computeBlank() {
    blank_.assign(header_.recordLength, ' ');
    bool vfp = isVfpVersion(header_.version);
    for (const FieldDesc& f : header_.fields) {
        if (isBinaryField(f.type, f.length, vfp)) {
            std::fill_n(blank_.begin() + f.offset, f.length, '\0');
        }
    }
}

void Table::restoreBlank() { std::copy(blank_.begin(), blank_.end(), record_.begin()); }

std::span<char> Table::fieldBytes(size_t index) {
    const FieldDesc& f = header_.fields[index];
    return std::span<char>(record_.data() + f.offset, f.length);
}

// Re-reads the count from the header unless countTrusted() holds.
int Table::refreshCount() { return countTrusted() ? kSuccess : loadCount(); }

// Applies the same bound as load. On a failure count_ keeps its old value.
int Table::loadCount() {
    std::byte bytes[4];
    if (file_->readAt(kDbfOffRecordCount, bytes) != 4) {
        return sink_.report(kErrReading, dbfPath_.string(), "record count");
    }
    uint32_t count = Le32::load(bytes, 0);
    long long size = file_->size();
    uint64_t end = header_.headerLength + uint64_t{count} * header_.recordLength;
    if (count > kMaxRecordCount || size < 0 || end > static_cast<uint64_t>(size)) {
        return sink_.report(kErrReading, dbfPath_.string(),
                            "record count beyond the end of the file");
    }
    count_ = count;
    return kSuccess;
}

int Table::recordCount(uint32_t& count) {
    int rc = refreshCount();
    // Even on a failure, count receives the last known count.
    count = count_;
    return rc;
}

int Table::readStored(uint32_t recNo, std::span<char> out) {
    // Records from pendingFirst_ on exist only in the unwritten batch. With pendingFirst_ 101,
    // record 103 is the third record in pending_, at 2 × width.
    if (!pending_.empty() && recNo >= pendingFirst_) {
        std::memcpy(out.data(), pending_.data() + (recNo - pendingFirst_) * out.size(), out.size());
        return kSuccess;
    }
    if (file_->readAt(recordOffset(recNo), std::as_writable_bytes(out)) ==
        static_cast<long long>(out.size())) {
        return kSuccess;
    }
    return sink_.report(kErrReading, dbfPath_.string(), "record " + std::to_string(recNo));
}

bool Table::takeReadAhead(uint32_t recNo) {
    // The first test makes sure the subtraction cannot wrap. With raFirst_ 10 and raCount_ 5, only
    // records 10 to 14 are served from the block.
    if (recNo < raFirst_ || recNo - raFirst_ >= raCount_) return false;
    size_t width = header_.recordLength;
    std::memcpy(record_.data(), readAhead_.data() + size_t{recNo - raFirst_} * width, width);
    return true;
}

int Table::readRecord(uint32_t recNo, bool sequential) {
    size_t width = header_.recordLength;
    // Only sequential reads of records already on disk use read-ahead; batched records come from
    // pending_.
    bool buffered = sequential && (pending_.empty() || recNo < pendingFirst_);
    if (buffered && (recNo < raFirst_ || recNo >= raFirst_ + raCount_)) {
        // Reads ahead from recNo up to the last record on disk.
        uint32_t last = pending_.empty() ? count_ : pendingFirst_ - 1;
        // At least one record, even when a record is wider than kReadAheadBytes.
        uint32_t wanted = static_cast<uint32_t>(std::max<size_t>(1, kReadAheadBytes / width));
        // For example, count_ 1000, recNo 995 and 1310 wanted records read only records 995 to
        // 1000.
        readAhead_.resize(size_t{std::min(wanted, last - recNo + 1)} * width);
        long long got =
            file_->readAt(recordOffset(recNo), std::as_writable_bytes(std::span(readAhead_)));
        raFirst_ = recNo;
        ++raFills_;
        // A short read keeps only whole records, and a failed read leaves the block empty, so the
        // record is then read directly. raFills_ numbers each fill so memoPass can tie memos to
        // it.
        raCount_ = got > 0 ? static_cast<uint32_t>(static_cast<size_t>(got) / width) : 0;
    }
    if (buffered && takeReadAhead(recNo)) return kSuccess;
    // Any direct read drops the block.
    raCount_ = 0;
    int rc = readStored(recNo, record_);
    // A failed read leaves the blank record, never a half-read one.
    if (rc != kSuccess) restoreBlank();
    return rc;
}

void Table::resetMemos() {
    // memosInUse_ lets moves skip the loop when no memo was touched since the last reset.
    if (!memosInUse_) return;
    for (MemoSlot& slot : memos_) slot = MemoSlot{};
    memosInUse_ = false;
}

void Table::setEof() {
    eof_ = true;
    // At end of file the position is one past the last record, with blank fields.
    recNo_ = count_ + 1;
    restoreBlank();
    resetMemos();
}

// The current record is written before anything else, even when the move then fails with kEntry. A
// number past the known count triggers one re-read of the count, which may have grown through
// other writers.
int Table::go(uint32_t recNo) {
    if (int rc = writeCurrent(); rc < 0) return rc;
    raCount_ = 0;
    if (recNo == 0) return kEntry;
    if (recNo > count_) {
        if (int rc = refreshCount(); rc < 0) return rc;
        if (recNo > count_) return kEntry;
    }
    resetMemos();
    eof_ = false;
    recNo_ = recNo;
    return readRecord(recNo, false);
}

// Returns kSuccess only when there are records. An empty table is left at end of file with kEof.
int Table::leaveForEnd() {
    if (int rc = writeCurrent(); rc < 0) return rc;
    if (int rc = refreshCount(); rc < 0) return rc;
    if (count_ != 0) return kSuccess;
    setEof();
    return kEof;
}

int Table::top() {
    if (int rc = leaveForEnd(); rc != kSuccess) return rc;
    resetMemos();
    eof_ = false;
    recNo_ = 1;
    raCount_ = 0;  // each pass in record order reads the file afresh
    return readRecord(1, true);
}

int Table::bottom() {
    if (int rc = leaveForEnd(); rc != kSuccess) return rc;
    // go writes the current record again, which does nothing because leaveForEnd has already
    // cleared changed_.
    return go(count_);
}

int Table::skip(long count) {
    // The step of a pass in record order: the next record is already in the read-ahead block,
    // which holds only records up to the count.
    if (count == 1 && !changed_ && !freshAppend_ && recNo_ != 0 && takeReadAhead(recNo_ + 1)) {
        resetMemos();
        eof_ = false;
        ++recNo_;
        return kSuccess;
    }
    if (changed_ || freshAppend_) {
        if (int rc = writeCurrent(); rc < 0) return rc;
    }
    if (recNo_ == 0) return kEntry;
    // Signed arithmetic lets a backward skip go below 1. At record 3, skip(-5) gives target -2,
    // which lands on record 1 with kBof.
    long long target = static_cast<long long>(recNo_) + count;
    if (target > count_) {
        if (int rc = refreshCount(); rc < 0) return rc;
    }
    if (target > count_) {
        setEof();
        return kEof;
    }
    resetMemos();
    eof_ = false;
    if (target < 1) {
        // An empty table has no first record, so a backward skip ends at end of file while still
        // returning kBof.
        if (count_ == 0) {
            setEof();
            return kBof;
        }
        recNo_ = 1;
        int rc = readRecord(1, false);
        return rc < 0 ? rc : kBof;
    }
    recNo_ = static_cast<uint32_t>(target);
    // Only forward steps read ahead; skip(-1) reads the record directly.
    return readRecord(recNo_, count > 0);
}

void Table::blank() {
    // The deletion byte is kept while every field goes back to blank.
    char mark = record_[0];
    restoreBlank();
    record_[0] = mark;
    resetMemos();
    changed_ = true;
}

void Table::setDeleted(bool deleted) {
    record_[0] = deleted ? kDeletedMark : kLiveMark;
    changed_ = true;
}

int Table::putRecord(uint32_t recNo, std::span<const char> bytes) {
    // A record still in the batch is changed in memory. A record written to the file drops the
    // read-ahead block, which may hold its old bytes.
    if (!pending_.empty() && recNo >= pendingFirst_) {
        std::memcpy(pending_.data() + size_t{recNo - pendingFirst_} * bytes.size(), bytes.data(),
                    bytes.size());
        return kSuccess;
    }
    raCount_ = 0;
    if (!file_->writeAt(recordOffset(recNo), std::as_bytes(bytes))) {
        return sink_.report(kErrWriting, dbfPath_.string(), "record " + std::to_string(recNo));
    }
    return kSuccess;
}

int Table::writeCurrent() {
    // A fresh append that was never changed still needs its blank keys entered through
    // keyUnwrittenAppend.
    if (!changed_) return freshAppend_ ? keyUnwrittenAppend() : kSuccess;
    changed_ = false;  // a failed write is reported once, not at every later move
    // Without a current record the change is dropped, not written.
    if (eof_ || recNo_ == 0) return kSuccess;
    if (options_.readOnly) return sink_.report(kErrWriting, dbfPath_.string(), "read-only");
    // A record that no held lock covers is locked just for this write. That lock is released
    // afterwards only under autoUnlock.
    bool implicitLock = !locks_->covers(recNo_);
    if (implicitLock && !locks_->lockRecord(recNo_, LockKind::kWrite)) {
        return sink_.report(kErrLocking, dbfPath_.string(), "record " + std::to_string(recNo_));
    }
    // Observers first: one that refuses the record must find the memo file untouched. Their
    // changed keys stay hidden from readers until the bytes below are written.
    int rc = kSuccess;
    if (!observers_.empty()) {
        std::span<const char> old;  // stays empty for a record that had no keys yet
        // A fresh append passes an empty old image, not the blank bytes in the file.
        if (!freshAppend_) {
            stored_.resize(record_.size());
            rc = readStored(recNo_, stored_);
            old = stored_;
        }
        for (auto& observer : observers_) {
            // After the first refusal the remaining observers are not asked, and rc carries the
            // refusal on.
            if (rc == kSuccess) rc = observer->recordWriting(recNo_, old, record_);
        }
    }
    if (rc == kSuccess) rc = writeMemos();
    if (rc == kSuccess) rc = putRecord(recNo_, record_);
    // Every observer learns whether the bytes were stored. Its own error counts only when every
    // earlier step succeeded.
    if (int written = recordWritten(rc == kSuccess); rc == kSuccess) rc = written;
    // After a failure freshAppend_ stays set, so the next try still passes an empty old image.
    if (rc == kSuccess) freshAppend_ = false;
    // The implicit lock is released under autoUnlock whether or not the write succeeded.
    if (implicitLock && options_.autoUnlock) locks_->unlockRecord(recNo_);
    return rc;
}

// An appended record left without a write keeps the blank bytes it got in the file; its keys
// are those of the blank record, which the next write of this record expects to find.
int Table::keyUnwrittenAppend() {
    // Cleared first, so a failure here is not repeated by the next writeCurrent.
    freshAppend_ = false;
    if (eof_ || recNo_ == 0) return kSuccess;
    int rc = kSuccess;
    for (auto& observer : observers_) {
        if (rc == kSuccess) rc = observer->recordWriting(recNo_, {}, blank_);
    }
    if (int written = recordWritten(rc == kSuccess); rc == kSuccess) rc = written;
    return rc;
}

int Table::recordWritten(bool stored) {
    int rc = kSuccess;
    for (auto& observer : observers_) {
        // Every observer is told even after one fails; the first error is the one kept.
        if (int written = observer->recordWritten(stored); rc == kSuccess) rc = written;
    }
    return rc;
}

int Table::writeHeader() {
    stampToday(header_);
    header_.recordCount = count_;
    std::byte fixed[kDbfHeaderSize];
    std::byte current[kDbfHeaderSize];
    // Bytes this engine does not interpret (reserved, code page of other writers) stay as found.
    if (file_->readAt(0, current) != static_cast<long long>(kDbfHeaderSize)) {
        return sink_.report(kErrReading, dbfPath_.string(), "header");
    }
    writeFixedHeader(header_, std::span<std::byte, kDbfHeaderSize>(fixed));
    // Only the date (3 bytes) and the count (4 bytes) come from the freshly formatted header.
    std::memcpy(current + kDbfOffDate, fixed + kDbfOffDate, 3);
    std::memcpy(current + kDbfOffRecordCount, fixed + kDbfOffRecordCount, 4);
    if (!file_->writeAt(0, std::span(current, kDbfHeaderSize))) {
        return sink_.report(kErrWriting, dbfPath_.string(), "header");
    }
    return kSuccess;
}

int Table::flushAppends() {
    if (pending_.empty()) return kSuccess;
    raCount_ = 0;
    pending_.push_back(static_cast<char>(kEndOfFile));
    // The whole batch and its end-of-file byte go out in one write, followed by the header count.
    bool written = file_->writeAt(recordOffset(pendingFirst_), std::as_bytes(std::span(pending_)));
    pending_.clear();
    int rc = kSuccess;
    if (written) {
        rc = writeHeader();
    } else {
        // On failure the count falls back to before the batch. For example, pendingFirst_ 101
        // gives count_ 100.
        count_ = pendingFirst_ - 1;
        rc = sink_.report(kErrWriting, dbfPath_.string(), "appended records");
    }
    // Releases the header lock that appendBatched took when the batch began.
    if (!locks_->exclusive()) locks_->unlockHeader();
    return rc;
}

int Table::appendBlank() {
    if (int rc = writeCurrent(); rc < 0) return rc;
    if (options_.readOnly) return sink_.report(kErrWriting, dbfPath_.string(), "read-only");
    // Appends are batched in memory only while the lock on the whole table is held.
    return locks_->holdsAll() ? appendBatched() : appendShared();
}

int Table::appendBatched() {
    if (pending_.empty()) {
        // The first append of a batch takes the header lock, which is kept until flushAppends.
        if (!waitForLockHeader()) return kLocked;
        if (!locks_->exclusive()) {
            if (int rc = loadCount(); rc < 0) return rc;
        }
        if (count_ >= kMaxRecordCount) return sink_.report(kErrAppendPastEnd, dbfPath_.string());
        pendingFirst_ = count_ + 1;
    }
    // The recursion starts a new batch once pending_ is empty. For example, with 1000-byte records
    // 262 fit (262000 ≤ 262144), and the 263rd flushes first.
    if (pending_.size() + header_.recordLength > kAppendBlockBytes) {
        if (int rc = flushAppends(); rc < 0) return rc;
        return appendBatched();
    }
    pending_.insert(pending_.end(), blank_.begin(), blank_.end());
    ++count_;
    // count_ already includes batched records, so readStored and putRecord serve them from
    // pending_.
    enterAppended(count_);
    return kSuccess;
}

void Table::enterAppended(uint32_t recNo) {
    restoreBlank();
    resetMemos();
    recNo_ = recNo;
    eof_ = false;
    freshAppend_ = true;
}

int Table::appendShared() {
    int rc = kSuccess;
    uint32_t recNo = 0;
    // The new record's byte lies inside the range of another program's lock-all: while that
    // holds, the header goes back, so that the holder may append too, and the append waits.
    const bool locked = waitForLock([&] {
        // The header lock comes first, then the new record's lock. If the record lock is refused,
        // the header lock is given back before the wait tries again.
        if (!locks_->lockHeader()) return false;
        rc = loadCount();  // others may have appended until this moment
        recNo = count_ + 1;
        if (rc == kSuccess && recNo > kMaxRecordCount) {
            rc = sink_.report(kErrAppendPastEnd, dbfPath_.string());
        }
        // An error also ends the wait, with rc set, while the header is still locked.
        if (rc != kSuccess || locks_->lockRecord(recNo, LockKind::kWrite)) return true;
        locks_->unlockHeader();
        return false;
    });
    if (!locked) return kLocked;
    if (rc == kSuccess) {
        std::vector<char> bytes = blank_;
        // The end-of-file byte follows the new record.
        bytes.push_back(static_cast<char>(kEndOfFile));
        if (!file_->writeAt(recordOffset(recNo), std::as_bytes(std::span(bytes)))) {
            rc = sink_.report(kErrWriting, dbfPath_.string(), "record " + std::to_string(recNo));
        }
    }
    if (rc == kSuccess) {
        count_ = recNo;
        rc = writeHeader();
    }
    // The header lock is released in every case, but the new record's write lock stays held.
    locks_->unlockHeader();
    if (rc != kSuccess) return rc;
    // The read-ahead block ends before the new record, so it is dropped.
    raCount_ = 0;
    enterAppended(recNo);
    return kSuccess;
}

int Table::flush() {
    // Every step runs even after a failure, and the first error is returned.
    int rc = writeCurrent();
    if (int memos = flushMemos(); rc == kSuccess) rc = memos;
    int appended = flushAppends();
    if (rc == kSuccess) rc = appended;
    for (auto& observer : observers_) {
        int flushed = observer->tableFlushed();
        if (rc == kSuccess) rc = flushed;
    }
    return rc;
}

// Frees buffer memory only: the read-ahead block, the block cache's contents and the memo file's
// read-ahead. Later reads refill them.
void Table::freeBlocks() {
    readAhead_.clear();
    readAhead_.shrink_to_fit();
    raCount_ = 0;
    if (blockCache_) blockCache_->clear();
    if (memoFile_) memoFile_->freeReadAhead();
}

void Table::addObserver(std::unique_ptr<RecordObserver> observer) {
    observers_.push_back(std::move(observer));
}

void Table::removeObserver(const RecordObserver* observer) {
    // Matches by address; an observer that is not registered leaves the list unchanged.
    std::erase_if(observers_, [observer](const auto& o) { return o.get() == observer; });
}

// The current record is written and the count refreshed before the position goes past the last
// record.
int Table::goEof() {
    if (int rc = writeCurrent(); rc < 0) return rc;
    if (int rc = refreshCount(); rc < 0) return rc;
    setEof();
    return kEof;
}

}  // namespace xbase
