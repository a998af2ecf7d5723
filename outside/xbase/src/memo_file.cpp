// FPT memo reading, writing and block reuse; DBT reading.
#include "memo_file.h"

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "byte_order.h"
#include "fpt_layout.h"
#include "lock_wait.h"
#include "xbase/xbase_codes.h"

namespace xbase {

// Nothing is read here. load or initialize sets the block size before use; until then it is
// kFptDefaultBlockSize.
MemoFile::MemoFile(std::unique_ptr<File> file, MemoKind kind, bool lockFree)
    : file_(std::move(file)), kind_(kind), lockFree_(lockFree) {}

int MemoFile::load() {
    // DBT files use a fixed block size, and no header is read.
    if (kind_ == MemoKind::kDbt) {
        blockSize_ = kDbtBlockSize;
        return kSuccess;
    }
    std::byte header[8];
    if (file_->readAt(0, header) != 8) return kErrMemoCorrupt;
    uint32_t size = Be16::load(header, kFptOffBlockSize);
    // A size still zero would put every block at offset 0 and make blocksFor divide by zero, so it
    // is refused.
    if (size == 0) size = Be32::load(header, 4);  // some writers keep it in 4 bytes
    if (size == 0) return kErrMemoCorrupt;
    blockSize_ = size;
    return kSuccess;
}

int MemoFile::initialize(uint32_t blockSize) {
    // Set before blocksFor, which divides by it; the next free block is the first whole block past
    // the header.
    blockSize_ = blockSize;
    std::vector<std::byte> header(kFptHeaderSize, std::byte{0});
    Be32::store(header, kFptOffNextFree, blocksFor(kFptHeaderSize));
    Be16::store(header, kFptOffBlockSize, static_cast<uint16_t>(blockSize));
    return file_->writeAt(0, header) ? kSuccess : kErrMemoCreate;
}

uint32_t MemoFile::blocksFor(uint64_t bytes) const {
    // Ceiling division: with 64-byte blocks, 65 bytes need 2 blocks and 64 bytes need 1.
    return static_cast<uint32_t>((bytes + blockSize_ - 1) / blockSize_);
}

int MemoFile::read(uint32_t block, std::string& out, uint64_t pass) {
    out.clear();
    if (block == 0) return kSuccess;
    if (kind_ == MemoKind::kDbt) return readDbt(block, out);
    const uint64_t start = uint64_t{block} * blockSize_;
    int rc = kSuccess;
    // Blocks held back in memory are not yet in the file, so they are read from held_.
    if (inHeld(start)) {
        const std::span<const std::byte> held = heldFrom(start);
        rc = readFrom(start, held, static_cast<long long>(held.size()), out);
    } else {
        rc = pass != 0 ? readAhead(start, pass, out) : readDirect(start, out);
    }
    // Where this memo ends, block header included. readAhead compares the next memo's start with
    // it to tell whether reading goes on ascending.
    nextStart_ = start + kFptBlockHeaderSize + out.size();
    return rc;
}

int MemoFile::readAhead(uint64_t start, uint64_t pass, std::string& out) {
    if (pass == windowPass_ && takeFromWindow(start, out)) return kSuccess;
    // A memo out of order (moved to the end when it grew) is read on its own and leaves the
    // window to the memos after it; the window moves on only with memos that go on ascending
    // from where the last one ended.
    if (start < nextStart_ || start - nextStart_ > windowSize_) return readDirect(start, out);
    // The window is refilled from start itself, so the memo's block header is the window's first
    // byte.
    const long long got = refillWindow(start, pass);
    const int rc = readFrom(start, window_, got, out);
    // At most the window's length counts as used. A memo longer than the window reads its rest
    // directly and must not inflate the use that sizes the next window.
    windowUsed_ += std::min(windowLength_, kFptBlockHeaderSize + out.size());
    return rc;
}

int MemoFile::readDirect(uint64_t start, std::string& out) {
    // Most memos are short: one positioned read takes the block header and the text together.
    std::byte first[kFirstReadSize];
    // The count from readAt, even -1, goes straight to readFrom, which treats anything shorter
    // than a block header as corrupt.
    return readFrom(start, first, file_->readAt(start, first), out);
}

bool MemoFile::takeFromWindow(uint64_t start, std::string& out) {
    // The header must lie wholly inside the window. The subtraction runs only after windowLength_
    // is known to be at least one header, so it cannot wrap.
    if (start < windowStart_ || windowLength_ < kFptBlockHeaderSize ||
        start - windowStart_ > windowLength_ - kFptBlockHeaderSize) {
        return false;
    }
    const size_t at = static_cast<size_t>(start - windowStart_);
    const uint64_t length = Be32::load(window_, at + 4);
    // A memo whose text runs past the window's end is not taken here; readAhead then refills the
    // window from its start.
    if (length > windowLength_ - at - kFptBlockHeaderSize) return false;
    out.assign(reinterpret_cast<const char*>(&window_[at + kFptBlockHeaderSize]), length);
    windowUsed_ += kFptBlockHeaderSize + length;
    return true;
}

long long MemoFile::refillWindow(uint64_t start, uint64_t pass) {
    if (windowLength_ != 0) {
        // The window doubles when memos used at least a quarter of the last one and halves
        // otherwise, staying between kFirstReadSize and kMaxWindowSize. A 4096-byte window with
        // 1024 bytes used becomes 8192; with 1000 used it becomes 2048. The first fill keeps the
        // starting size.
        windowSize_ = windowUsed_ * 4 >= windowLength_ ? std::min(windowSize_ * 2, kMaxWindowSize)
                                                       : std::max(windowSize_ / 2, kFirstReadSize);
    }
    window_.resize(windowSize_);
    const long long got = file_->readAt(start, window_);
    windowStart_ = start;
    // A failed read (-1) leaves an empty window, so takeFromWindow rejects every start.
    windowLength_ = got > 0 ? static_cast<size_t>(got) : 0;
    windowPass_ = pass;
    windowUsed_ = 0;
    return got;
}

// windowSize_ is kept, so the next window starts at the size already learned. windowPass_ 0 forces
// a refill.
void MemoFile::freeReadAhead() {
    window_.clear();
    window_.shrink_to_fit();
    windowLength_ = 0;
    windowPass_ = 0;
}

int MemoFile::readFrom(uint64_t start, std::span<const std::byte> first, long long got,
                       std::string& out) {
    if (got < static_cast<long long>(kFptBlockHeaderSize)) return kErrMemoCorrupt;
    const uint64_t length = Be32::load(first, 4);
    // Only the text read along with the header counts here. When that is the whole length, no
    // second read is needed.
    const uint64_t inFirst = std::min<uint64_t>(length, got - kFptBlockHeaderSize);
    out.assign(reinterpret_cast<const char*>(first.data()) + kFptBlockHeaderSize, inFirst);
    if (inFirst == length) return kSuccess;
    // A length beyond the file (a corrupt memo) must be known before the text's memory is taken.
    if (!withinFile(start, length)) {
        out.clear();
        return kErrMemoCorrupt;
    }
    out.resize(length);
    auto rest = std::as_writable_bytes(std::span(out.data() + inFirst, length - inFirst));
    if (file_->readAt(start + kFptBlockHeaderSize + inFirst, rest) !=
        static_cast<long long>(rest.size())) {
        // The file is checked again: a short read is reported as corruption when the file is now
        // too small for the length, and as a read error otherwise.
        const int rc = withinFile(start, length) ? kErrReading : kErrMemoCorrupt;
        out.clear();
        return rc;
    }
    return kSuccess;
}

bool MemoFile::withinFile(uint64_t start, uint64_t length) {
    const long long fileSize = file_->size();
    // A failing size() gives -1, which counts as outside the file.
    return fileSize >= 0 && start + kFptBlockHeaderSize + length <= static_cast<uint64_t>(fileSize);
}

int MemoFile::readDbt(uint32_t block, std::string& out) {
    const long long fileSize = file_->size();
    const uint64_t start = uint64_t{block} * blockSize_;
    // A block at or beyond the end of the file holds no memo.
    if (fileSize < 0 || start >= static_cast<uint64_t>(fileSize)) return kErrMemoCorrupt;
    const uint64_t available = static_cast<uint64_t>(fileSize) - start;
    // Only the memo is read: its first block tells a counted memo from one that runs to its end
    // mark, and the latter is read on in growing steps until the mark turns up.
    std::vector<std::byte> bytes(static_cast<size_t>(std::min<uint64_t>(blockSize_, available)));
    if (file_->readAt(start, bytes) != static_cast<long long>(bytes.size())) return kErrReading;
    // A counted memo begins with these four bytes. The length that follows includes the 8-byte
    // head, so a length of 8 is an empty memo.
    if (bytes.size() >= 8 && std::memcmp(bytes.data(), "\xFF\xFF\x08\x00", 4) == 0) {
        const uint32_t length = Le32::load(bytes, 4);
        // A length past the file's end is refused before out is resized to it.
        if (length < 8 || length > available) return kErrMemoCorrupt;
        out.resize(length - 8);
        const size_t inFirst = std::min<size_t>(out.size(), bytes.size() - 8);
        std::memcpy(out.data(), bytes.data() + 8, inFirst);
        auto rest = std::as_writable_bytes(std::span(out.data() + inFirst, out.size() - inFirst));
        if (!rest.empty() &&
            file_->readAt(start + 8 + inFirst, rest) != static_cast<long long>(rest.size())) {
            out.clear();
            return kErrReading;
        }
        return kSuccess;
    }
    // scanned marks how far the end mark has been searched, so each pass looks only at the bytes
    // just read.
    size_t scanned = 0;
    for (;;) {
        const char* text = reinterpret_cast<const char*>(bytes.data());
        if (const void* mark = std::memchr(text + scanned, 0x1A, bytes.size() - scanned)) {
            out.assign(text, static_cast<const char*>(mark) - text);
            return kSuccess;
        }
        scanned = bytes.size();
        if (scanned == available) break;
        // Each step doubles what has been read (at least one block) without passing the file's
        // end: with 512-byte blocks, 512, then 1024, then 2048.
        const size_t step = static_cast<size_t>(
            std::min<uint64_t>(std::max<size_t>(scanned, blockSize_), available - scanned));
        bytes.resize(scanned + step);
        if (file_->readAt(start + scanned, std::span(bytes).subspan(scanned)) !=
            static_cast<long long>(step)) {
            return kErrReading;
        }
    }
    // No end mark before the file's end: the memo is everything from its block on.
    out.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return kSuccess;
}

int MemoFile::lockHeader() {
    // In exclusive use no other writer exists. Otherwise the byte lock is retried for up to
    // kShortLockWait.
    if (lockFree_) return kSuccess;
    return waitForLock([&] { return file_->tryLock(kFptLockOffset, 1, LockKind::kWrite); })
               ? kSuccess
               : kErrLocking;
}

void MemoFile::unlockHeader() {
    if (!lockFree_) file_->unlock(kFptLockOffset, 1);
}

int MemoFile::loadNextFree(uint32_t& nextFree) {
    // In exclusive use the header is read only once. After that nextFree_ holds the value,
    // counting held blocks the file does not have yet; 0 means not yet known.
    if (lockFree_ && nextFree_ != 0) {
        nextFree = nextFree_;
        return kSuccess;
    }
    std::byte header[4];
    if (file_->readAt(kFptOffNextFree, header) != 4) return kErrMemoCorrupt;
    nextFree = Be32::load(header, 0);
    return kSuccess;
}

int MemoFile::storeNextFree(uint32_t nextFree) {
    if (lockFree_) {
        // Only remembered: flush writes it to the header with the held blocks, once they reach
        // kHeldBytes or at the next flush.
        nextFree_ = nextFree;
        return held_.size() < kHeldBytes ? kSuccess : flush();
    }
    std::byte header[4];
    Be32::store(header, 0, nextFree);
    return file_->writeAt(kFptOffNextFree, header) ? kSuccess : kErrWriting;
}

bool MemoFile::inHeld(uint64_t offset) const {
    // The held blocks start at heldFirst_ and end the file, so every offset from there on belongs
    // to them.
    return !held_.empty() && offset >= uint64_t{heldFirst_} * blockSize_;
}

std::span<const std::byte> MemoFile::heldFrom(uint64_t offset) const {
    const uint64_t at = offset - uint64_t{heldFirst_} * blockSize_;
    // Past the held bytes the span is empty, which readFrom reports as corrupt.
    return at < held_.size() ? std::span(held_).subspan(static_cast<size_t>(at))
                             : std::span<const std::byte>();
}

long long MemoFile::readStored(uint64_t offset, std::span<std::byte> buffer) {
    if (!inHeld(offset)) return file_->readAt(offset, buffer);
    const std::span<const std::byte> held = heldFrom(offset);
    const size_t count = std::min(buffer.size(), held.size());
    std::memcpy(buffer.data(), held.data(), count);
    return static_cast<long long>(count);
}

bool MemoFile::store(uint32_t block, std::span<const std::byte> bytes, bool appending) {
    const uint64_t offset = uint64_t{block} * blockSize_;
    if (lockFree_ && appending) {
        // Each append starts at the next free block, right after the held bytes, so held_ stays
        // one contiguous run from heldFirst_.
        if (held_.empty()) heldFirst_ = block;
        held_.insert(held_.end(), bytes.begin(), bytes.end());
        return true;
    }
    // A reused memo outside the held blocks is already in the file and is written there directly.
    if (!inHeld(offset)) return file_->writeAt(offset, bytes);
    // The reused blocks of a held memo lie wholly inside the held blocks.
    std::memcpy(held_.data() + (offset - uint64_t{heldFirst_} * blockSize_), bytes.data(),
                bytes.size());
    return true;
}

int MemoFile::flush() {
    if (held_.empty()) return kSuccess;
    std::byte header[4];
    Be32::store(header, 0, nextFree_);
    // The held blocks are written before the header's next free block, so a header write never
    // follows a failed block write.
    const bool written = file_->writeAt(uint64_t{heldFirst_} * blockSize_, held_) &&
                         file_->writeAt(kFptOffNextFree, header);
    // After a failed write the blocks stay given away: records may already point to them.
    held_.clear();
    return written ? kSuccess : kErrWriting;
}

int MemoFile::write(uint32_t oldBlock, std::string_view data, uint32_t& newBlock) {
    newBlock = 0;
    if (kind_ != MemoKind::kFpt) return kErrUnsupported;
    if (data.empty()) return kSuccess;  // an empty memo needs no block
    // The block header stores the length in 32 bits and must also fit into the counted bytes.
    if (data.size() > UINT32_MAX - kFptBlockHeaderSize) return kErrParameter;
    windowPass_ = 0;  // the blocks written may lie in the window
    if (int rc = lockHeader(); rc != kSuccess) return rc;
    uint32_t nextFree = 0;
    int rc = loadNextFree(nextFree);
    uint32_t needed = blocksFor(kFptBlockHeaderSize + data.size());
    uint32_t target = nextFree;
    if (rc == kSuccess && oldBlock != 0) {
        std::byte head[kFptBlockHeaderSize];
        uint64_t oldStart = uint64_t{oldBlock} * blockSize_;
        // Reuse requires the old memo to lie below the next free block and its blocks to end there
        // too. An old memo of 3 blocks takes any new data needing 3 blocks or fewer.
        if (oldBlock < nextFree && readStored(oldStart, head) == sizeof head) {
            uint64_t oldLength = Be32::load(head, 4);
            uint64_t oldBlocks = blocksFor(kFptBlockHeaderSize + oldLength);
            if (needed <= oldBlocks && oldBlock + oldBlocks <= nextFree) target = oldBlock;
        }
    }
    // Appending must keep the next free block within 32 bits.
    if (rc == kSuccess && target == nextFree && uint64_t{nextFree} + needed > UINT32_MAX) {
        rc = kErrMemoCorrupt;
    }
    if (rc == kSuccess) {
        // needed is computed in 64 bits before the multiplication, so the size does not wrap.
        std::vector<std::byte> blocks(uint64_t{needed} * blockSize_, std::byte{0});
        Be32::store(blocks, 0, kFptTypeText);
        Be32::store(blocks, 4, static_cast<uint32_t>(data.size()));
        std::memcpy(&blocks[kFptBlockHeaderSize], data.data(), data.size());
        // Reused blocks keep whatever followed the old data; new blocks are padded whole.
        std::span<const std::byte> out(blocks);
        if (target != nextFree) out = out.first(kFptBlockHeaderSize + data.size());
        // Appending only when the target is the next free block; reused blocks are written in
        // place, held or not.
        if (!store(target, out, target == nextFree)) rc = kErrWriting;
    }
    // Only appending moves the next free block; a reused memo leaves it unchanged.
    if (rc == kSuccess && target == nextFree) rc = storeNextFree(nextFree + needed);
    // Released on every path once the header lock was taken, success or failure.
    unlockHeader();
    // On failure newBlock stays 0, so the caller keeps its old reference.
    if (rc == kSuccess) newBlock = target;
    return rc;
}

}  // namespace xbase
