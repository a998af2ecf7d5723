// Serving a file's small reads from whole blocks kept in memory.
#include "block_cache_file.h"

#include <algorithm>
#include <cstring>

namespace xbase {
namespace {

// Blocks past this one (16 GiB into the file) are read straight from the file, so that a sparse
// or damaged file cannot make the index of cached blocks huge.
constexpr uint64_t kCachedBlocks = uint64_t{1} << 22;

}  // namespace

// The budget becomes a count of 4096-byte slots, at least one: the default 64 MiB gives 16384
// slots, and a budget under 4096 bytes still gives one.
BlockCacheFile::BlockCacheFile(std::unique_ptr<File> file, size_t budgetBytes)
    : file_(std::move(file)), capacity_(std::max<size_t>(1, budgetBytes / kBlockBytes)) {}

std::byte* BlockCacheFile::cached(uint64_t index) {
    // slotByBlock_ holds slot + 1 so that 0 means not cached; blocks past its end have never been
    // cached.
    if (index >= slotByBlock_.size() || slotByBlock_[index] == 0) return nullptr;
    return slots_[slotByBlock_[index] - 1].get();
}

void BlockCacheFile::drop(uint64_t index) {
    // The block must be cached; its slot keeps its buffer and goes on free_ for the next load.
    uint32_t slot = slotByBlock_[index] - 1;
    slotByBlock_[index] = 0;
    owners_[slot] = kNoBlock;
    free_.push_back(slot);
}

const std::byte* BlockCacheFile::block(uint64_t index) {
    if (std::byte* held = cached(index)) return held;
    // Null sends the caller straight to the file for blocks past kCachedBlocks and for the block
    // last found short.
    if (index >= kCachedBlocks || index == partial_) return nullptr;
    uint32_t slot = 0;
    // A slot comes from free_ first, then a new one while under capacity, else the slot at hand_,
    // whose old block is unmapped; hand_ cycles through the slots in the order they were filled.
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else if (slots_.size() < capacity_) {
        slot = static_cast<uint32_t>(slots_.size());
        slots_.push_back(std::make_unique_for_overwrite<std::byte[]>(kBlockBytes));
        owners_.push_back(kNoBlock);
    } else {
        slot = static_cast<uint32_t>(hand_);
        hand_ = (hand_ + 1) % capacity_;
        slotByBlock_[owners_[slot]] = 0;
        owners_[slot] = kNoBlock;
    }
    std::byte* bytes = slots_[slot].get();
    long long got = file_->readAt(index * kBlockBytes, std::span(bytes, kBlockBytes));
    if (got != static_cast<long long>(kBlockBytes)) {
        // A short but successful read marks this block as the file's end until a write reaches it;
        // a failed read is not remembered. Either way the slot goes back to free_.
        if (got >= 0) partial_ = index;
        free_.push_back(slot);
        return nullptr;
    }
    if (index >= slotByBlock_.size()) slotByBlock_.resize(index + 1, 0);
    slotByBlock_[index] = slot + 1;
    owners_[slot] = index;
    return bytes;
}

long long BlockCacheFile::readAt(uint64_t offset, std::span<std::byte> buffer) {
    if (buffer.size() > kBlockBytes) return file_->readAt(offset, buffer);
    size_t done = 0;
    while (done < buffer.size()) {
        uint64_t at = offset + done;
        const std::byte* bytes = block(at / kBlockBytes);
        // From the first block that cannot be cached, the rest goes to the file in one read; 100
        // bytes copied plus a 30-byte short read returns 130, and an error returns -1.
        if (bytes == nullptr) {
            long long rest = file_->readAt(at, buffer.subspan(done));
            return rest < 0 ? -1 : static_cast<long long>(done) + rest;
        }
        // Offset 5000 for 200 bytes: block 1, within 904, n = min(3192, 200) = 200.
        size_t within = static_cast<size_t>(at % kBlockBytes);
        size_t n = std::min(kBlockBytes - within, buffer.size() - done);
        std::memcpy(buffer.data() + done, bytes + within, n);
        done += n;
    }
    return static_cast<long long>(done);
}

bool BlockCacheFile::writeAt(uint64_t offset, std::span<const std::byte> bytes) {
    bool written = file_->writeAt(offset, bytes);
    if (bytes.empty()) return written;
    uint64_t first = offset / kBlockBytes;
    uint64_t last = (offset + bytes.size() - 1) / kBlockBytes;
    // The file may have grown over the block found short.
    if (partial_ != kNoBlock && last >= partial_) partial_ = kNoBlock;
    // A failed write drops the touched blocks, as their bytes on disk are unknown.
    for (uint64_t index = first; index <= last && index < slotByBlock_.size(); ++index) {
        std::byte* held = cached(index);
        if (held == nullptr) continue;
        if (!written) {
            drop(index);
            continue;
        }
        // A 200-byte write at 4000 copies into block 0 at 4000 to 4095 and into block 1 at 0 to
        // 103.
        uint64_t from = std::max(offset, index * kBlockBytes);
        uint64_t to = std::min(offset + bytes.size(), (index + 1) * kBlockBytes);
        std::memcpy(held + (from - index * kBlockBytes), bytes.data() + (from - offset),
                    static_cast<size_t>(to - from));
    }
    return written;
}

bool BlockCacheFile::truncate(uint64_t length) {
    bool done = file_->truncate(length);
    // The block holding the new end is dropped too, though part of it survives.
    for (uint64_t index = length / kBlockBytes; index < slotByBlock_.size(); ++index) {
        if (cached(index) != nullptr) drop(index);
    }
    // Length 10000 keeps the entries of blocks 0 and 1.
    slotByBlock_.resize(std::min<uint64_t>(slotByBlock_.size(), length / kBlockBytes));
    partial_ = kNoBlock;
    return done;
}

void BlockCacheFile::clear() {
    // capacity_ and partial_ are kept, so later loads allocate slots afresh up to the same limit.
    slots_.clear();
    slots_.shrink_to_fit();
    owners_ = {};
    slotByBlock_ = {};
    free_ = {};
    hand_ = 0;
}

}  // namespace xbase
