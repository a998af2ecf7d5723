// A file held open exclusively, its small reads served from a cache of whole blocks: a walk in
// index order reads records all over the file, and a system call for each would dominate it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "file_io.h"

namespace xbase {

// Wraps a file that nobody else changes while it is open: a cached block is never compared with
// the file again. Writes go to the file first and then into the cached blocks they touch (a
// failed one drops them, as its bytes on disk are unknown). Reads larger than a block (the
// read-ahead of a pass in record order) and the last, partial block of the file go straight to
// the file, so a short read at its end stays short and growing the file never stales a block.
// At most budgetBytes are cached; beyond that the oldest block makes room.
class BlockCacheFile final : public File {
public:
    static constexpr size_t kBlockBytes = 4096;
    static constexpr size_t kDefaultBudgetBytes = size_t{64} << 20;

    explicit BlockCacheFile(std::unique_ptr<File> file, size_t budgetBytes = kDefaultBudgetBytes);

    long long readAt(uint64_t offset, std::span<std::byte> buffer) override;
    bool writeAt(uint64_t offset, std::span<const std::byte> bytes) override;
    long long size() override { return file_->size(); }
    bool truncate(uint64_t length) override;
    bool tryLock(uint64_t offset, uint64_t length, LockKind kind) override {
        return file_->tryLock(offset, length, kind);
    }
    void unlock(uint64_t offset, uint64_t length) override { file_->unlock(offset, length); }

    // Gives the cached blocks' memory back; later reads fill the cache afresh.
    void clear();

private:
    static constexpr uint64_t kNoBlock = ~uint64_t{0};

    // The cached bytes of block index, loaded when needed; null when the file does not hold the
    // whole block (or cannot be read).
    const std::byte* block(uint64_t index);
    // The bytes of block index when it is cached, else null.
    std::byte* cached(uint64_t index);
    void drop(uint64_t index);

    std::unique_ptr<File> file_;
    size_t capacity_;  // slots
    std::vector<std::unique_ptr<std::byte[]>> slots_;
    std::vector<uint64_t> owners_;       // the block each slot holds, kNoBlock when free
    std::vector<uint32_t> slotByBlock_;  // slot + 1 by block index, 0 when not cached
    std::vector<uint32_t> free_;         // slots that hold no block
    size_t hand_ = 0;                    // the next slot to reuse once all are taken, oldest first
    // The block last found short (the file's end is in it): read straight from the file until a
    // write reaches it.
    uint64_t partial_ = kNoBlock;
};

}  // namespace xbase
