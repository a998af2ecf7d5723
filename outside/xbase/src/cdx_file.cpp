/*
 * Reads and writes the pages of a compact index file, decoding each into a shared Node kept in
 * cache_ by offset. Access is bracketed by beginRead/endRead and beginWrite/endWrite, which nest
 * through depth counters; when the file is shared they take a one-byte lock at kLockOffset and
 * compare the header stamp with the last one seen, dropping the cache when it differs. In
 * exclusive use page writes wait in dirty_ until flush(); otherwise each goes to the file at once,
 * and endWrite bumps the header counter so other users notice. The first byte written raises
 * marker_, which settle() lowers again.
 */
#include "cdx_file.h"

#include <vector>

#include "byte_order.h"
#include "lock_wait.h"
#include "xbase/xbase_codes.h"

namespace xbase::cdx {

CdxFile::CdxFile(std::filesystem::path path, std::unique_ptr<File> file, bool exclusive,
                 ErrorSink& sink)
    : path_(std::move(path)), file_(std::move(file)), exclusive_(exclusive), sink_(sink) {}

// Any error from this last flush is dropped.
CdxFile::~CdxFile() { flush(); }

int CdxFile::flush() {
    // Neighbouring pages (a freshly built tree is one long run) go out in one write.
    constexpr size_t kRunBytes = 64 * 1024;
    std::vector<uint8_t> run;
    uint64_t runStart = 0;
    int rc = kSuccess;
    auto writeRun = [&] {
        // After the first failed write, later runs are skipped but still cleared, and rc keeps
        // that first error.
        if (rc == kSuccess && !run.empty()) rc = writeBytes(runStart, run);
        run.clear();
    };
    for (const auto& [offset, page] : dirty_) {
        // A page joins the run only when it starts exactly where the run ends and the run is under
        // 64 KiB; otherwise the run is written and a new one begins.
        if (run.size() >= kRunBytes || (!run.empty() && runStart + run.size() != offset)) {
            writeRun();
        }
        if (run.empty()) runStart = offset;
        run.insert(run.end(), page.begin(), page.end());
    }
    writeRun();
    // The dirty pages are discarded whether or not their writes succeeded.
    dirty_.clear();
    dirtyMemory_.release();
    // In exclusive use the marker is lowered only outside any write session and after a fully
    // successful flush.
    if (exclusive_ && writeDepth_ == 0 && rc == kSuccess) rc = settle();
    return rc;
}

int CdxFile::settle() {
    // keepMarker_ is set by a failed write, so from then on the marker stays raised.
    if (!marked_ || keepMarker_) return kSuccess;
    marked_ = false;
    return marker_->lower() ? kSuccess : fail(kErrRemoving, "index write marker");
}

int CdxFile::fail(int code, std::string_view what) {
    return sink_.report(code, path_.string(), what);
}

int CdxFile::refreshStamp() {
    uint8_t stamp[8];
    // The stamp is 8 bytes at kFreeListAt: a little-endian free-list head, then a big-endian
    // change counter.
    if (file_->readAt(kFreeListAt, std::as_writable_bytes(std::span(stamp))) != 8) {
        return fail(kErrReading, "index header");
    }
    uint32_t freeHead = Le32::load(stamp, 0);
    uint32_t counter = Be32::load(stamp, 4);
    // With no stamp known yet, or with either part changed, other users may have rewritten pages,
    // so every decoded node is dropped.
    if (!stampKnown_ || freeHead != freeHead_ || counter != counter_) dropCache();
    freeHead_ = freeHead;
    counter_ = counter;
    stampKnown_ = true;
    return kSuccess;
}

int CdxFile::beginRead() {
    // Only the outermost read of a shared file takes the lock; nested reads, reads inside a write
    // session and exclusive files take none.
    if (exclusive_ || readDepth_++ > 0 || writeDepth_ > 0) return kSuccess;
    if (!waitForLock([&] { return file_->tryLock(kLockOffset, 1, LockKind::kRead); })) {
        --readDepth_;
        return fail(kErrLocking, "index read lock");
    }
    int rc = refreshStamp();
    // endRead undoes the depth taken above and lets the lock go.
    if (rc != kSuccess) endRead();
    return rc;
}

void CdxFile::endRead() {
    if (exclusive_ || readDepth_ == 0) return;
    if (--readDepth_ == 0 && writeDepth_ == 0) file_->unlock(kLockOffset, 1);
}

int CdxFile::beginWrite() {
    if (readOnly_) return fail(kErrWriting, "read-only");
    if (writeDepth_++ > 0) return kSuccess;
    if (!exclusive_) {
        // The read lock is let go before the write lock is sought; if that wait fails, the read
        // lock is tried again.
        if (readDepth_ > 0) file_->unlock(kLockOffset, 1);  // upgraded below
        if (!waitForLock([&] { return file_->tryLock(kLockOffset, 1, LockKind::kWrite); })) {
            --writeDepth_;
            if (readDepth_ > 0) file_->tryLock(kLockOffset, 1, LockKind::kRead);
            return fail(kErrLocking, "index write lock");
        }
        if (int rc = refreshStamp(); rc != kSuccess) {
            endWrite();
            return rc;
        }
    }
    // In exclusive use only this object grows the file.
    if (exclusive_ && endKnown_) return kSuccess;
    long long size = file_->size();
    if (size < 0) {
        endWrite();
        return fail(kErrFileLength, "index");
    }
    end_ = static_cast<uint64_t>(size);
    endKnown_ = true;
    return kSuccess;
}

int CdxFile::endWrite() {
    // Only the outermost endWrite does the work; a call with no open session returns success.
    if (writeDepth_ == 0 || --writeDepth_ > 0) return kSuccess;
    int rc = kSuccess;
    if (!dirty_.empty() && !exclusive_) rc = flush();
    // After any write the counter is bumped and written, so other users' refreshStamp drops their
    // caches; this object keeps the new value as its own stamp and does not drop its cache.
    if (wrote_ && !exclusive_) {
        ++counter_;
        uint8_t stamp[4];
        Be32::store(stamp, 0, counter_);
        rc = writeBytes(kCounterAt, stamp);
    }
    wrote_ = false;
    if (rc == kSuccess && (!exclusive_ || dirty_.empty())) rc = settle();
    if (!exclusive_) {
        file_->unlock(kLockOffset, 1);
        // Zeroing readDepth_ keeps the outer endRead from unlocking a lock it no longer holds.
        if (readDepth_ > 0 && !file_->tryLock(kLockOffset, 1, LockKind::kRead)) {
            readDepth_ = 0;  // the next read session locks afresh
        }
    }
    return rc;
}

int CdxFile::node(uint32_t offset, size_t keyLength, char fill, std::shared_ptr<const Node>& out) {
    ++visits_;
    // visits_ counts every lookup and reads_ only those served from the file.
    if (auto found = cache_.find(offset); found != cache_.end()) {
        out = found->second;
        return kSuccess;
    }
    Page page;
    if (auto held = dirty_.find(offset); held != dirty_.end()) {
        // A page still waiting in dirty_ is decoded from memory, since the file does not hold it
        // yet.
        page = held->second;  // the cache was dropped before the page was written
    } else if (offset % kPageSize != 0 || offset < kHeaderSize) {
        return fail(kErrNotIndexFile, "page offset " + std::to_string(offset) + " off the pages");
    } else if (long long got = file_->readAt(offset, std::as_writable_bytes(std::span(page)));
               got != static_cast<long long>(kPageSize)) {
        // A negative result is an I/O error; a short read means the offset lies beyond the file.
        return got < 0 ? fail(kErrReading, "index page " + std::to_string(offset))
                       : fail(kErrNotIndexFile,
                              "page offset " + std::to_string(offset) + " beyond the file");
    } else {
        ++reads_;
    }
    auto decoded = std::make_shared<Node>();
    const char* why = "";
    if (!decodeNode(page, keyLength, fill, *decoded, why)) {
        return fail(kErrNotIndexFile, std::string(why) + " at " + std::to_string(offset));
    }
    // Only nodes that decoded cleanly are cached.
    cache_[offset] = decoded;
    out = std::move(decoded);
    return kSuccess;
}

int CdxFile::writeNode(uint32_t offset, Node node, size_t keyLength, char fill) {
    Page page;
    if (!encodeNode(node, keyLength, fill, page))
        return fail(kErrUnexpectedResult, "node overflow");
    return writeEncoded(offset, std::move(node), page);
}

int CdxFile::writeEncoded(uint32_t offset, Node node, const Page& page) {
    if (int rc = writePage(offset, page); rc != kSuccess) return rc;
    // writePage has already erased the old entry; the cache then holds the given node itself
    // rather than one decoded back from the page.
    cache_[offset] = std::make_shared<const Node>(std::move(node));
    return kSuccess;
}

int CdxFile::writePage(uint32_t offset, const Page& page) {
    if (exclusive_) {
        dirty_[offset] = page;
    } else if (int rc = writeBytes(offset, page); rc != kSuccess) {
        return rc;
    }
    cache_.erase(offset);
    // Each page write moves generation_ on, so a cursor recorded under an older generation is not
    // reused.
    ++generation_;
    return kSuccess;
}

int CdxFile::readBytes(uint64_t offset, std::span<uint8_t> out) {
    if (file_->readAt(offset, std::as_writable_bytes(out)) != static_cast<long long>(out.size())) {
        return fail(kErrReading, "index header");
    }
    return kSuccess;
}

int CdxFile::writeBytes(uint64_t offset, std::span<const uint8_t> bytes) {
    // The marker is raised before the first byte reaches the file; failing to raise it stops the
    // write.
    if (!marked_ && marker_) {
        if (!marker_->raise()) return fail(kErrCreating, "index write marker");
        marked_ = true;
    }
    if (!file_->writeAt(offset, std::as_bytes(bytes))) {
        keepMarker_ = true;
        return fail(kErrWriting, "index");
    }
    wrote_ = true;
    return kSuccess;
}

uint32_t CdxFile::allocate(size_t pages) {
    // end_ is rounded up to a whole page first; the new end must stay below kNoPage so that every
    // offset fits in 32 bits.
    if (end_ % kPageSize != 0) end_ += kPageSize - end_ % kPageSize;
    if (end_ + pages * kPageSize >= kNoPage) {
        fail(kErrWriting, "index full");
        // 0 signals failure, as no page can start inside the header.
        return 0;
    }
    auto offset = static_cast<uint32_t>(end_);
    // A single page in exclusive use exists only in dirty_ until flushed; several pages are
    // written as zeros at once, growing the file immediately.
    if (exclusive_ && pages == 1) {
        dirty_[offset] = Page{};
    } else if (std::vector<uint8_t> zeros(pages * kPageSize, 0);
               writeBytes(offset, zeros) != kSuccess) {
        return 0;
    }
    // end_ advances only after the space has been claimed.
    end_ += pages * kPageSize;
    return offset;
}

}  // namespace xbase::cdx
