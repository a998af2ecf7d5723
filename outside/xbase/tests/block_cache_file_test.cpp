// The block cache of a file held exclusively: every read gives what the file holds after this
// object's writes, failed writes, growth, truncation and eviction included.
#include "block_cache_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace xbase::test {
namespace {

constexpr size_t kBlock = BlockCacheFile::kBlockBytes;

// The bytes of a file in memory, with its reads counted and its faults switched on by the test.
struct Disk {
    std::string bytes;
    int reads = 0;
    bool failReads = false;
    bool failWrites = false;  // a failing write puts down only its first half
};

class MemoryFile final : public File {
public:
    explicit MemoryFile(Disk& disk) : disk_(disk) {}
    long long readAt(uint64_t offset, std::span<std::byte> buffer) override {
        ++disk_.reads;
        if (disk_.failReads) return -1;
        if (offset >= disk_.bytes.size()) return 0;
        size_t n = std::min<size_t>(buffer.size(), disk_.bytes.size() - offset);
        std::memcpy(buffer.data(), disk_.bytes.data() + offset, n);
        return static_cast<long long>(n);
    }
    bool writeAt(uint64_t offset, std::span<const std::byte> bytes) override {
        if (disk_.failWrites) bytes = bytes.first(bytes.size() / 2);
        if (offset + bytes.size() > disk_.bytes.size()) disk_.bytes.resize(offset + bytes.size());
        std::memcpy(disk_.bytes.data() + offset, bytes.data(), bytes.size());
        return !disk_.failWrites;
    }
    long long size() override { return static_cast<long long>(disk_.bytes.size()); }
    bool truncate(uint64_t length) override {
        disk_.bytes.resize(length);
        return true;
    }
    bool tryLock(uint64_t, uint64_t, LockKind) override { return true; }
    void unlock(uint64_t, uint64_t) override {}

private:
    Disk& disk_;
};

class BlockCacheFileTest : public ::testing::Test {
protected:
    void start(size_t length, size_t budgetBlocks = 8) {
        disk_.bytes.resize(length);
        for (size_t i = 0; i < length; ++i) disk_.bytes[i] = static_cast<char>('a' + i % 23);
        file_ = std::make_unique<BlockCacheFile>(std::make_unique<MemoryFile>(disk_),
                                                 budgetBlocks * kBlock);
    }
    // Reads length bytes at offset through the cache; the result is as long as the read gave.
    std::string read(uint64_t offset, size_t length) {
        std::string out(length, '\0');
        long long got = file_->readAt(offset, std::as_writable_bytes(std::span(out)));
        EXPECT_GE(got, 0);
        out.resize(got < 0 ? 0 : static_cast<size_t>(got));
        return out;
    }
    bool write(uint64_t offset, const std::string& bytes) {
        return file_->writeAt(offset, std::as_bytes(std::span(bytes)));
    }
    std::string onDisk(uint64_t offset, size_t length) {
        return disk_.bytes.substr(offset, length);
    }

    Disk disk_;
    std::unique_ptr<BlockCacheFile> file_;
};

TEST_F(BlockCacheFileTest, ReadsComeFromCachedBlocksAndSeeEachWrite) {
    start(3 * kBlock + 100);
    EXPECT_EQ(read(kBlock - 10, 20), onDisk(kBlock - 10, 20));
    EXPECT_EQ(disk_.reads, 2);
    EXPECT_EQ(read(5, 30) + read(2 * kBlock - 30, 30), onDisk(5, 30) + onDisk(2 * kBlock - 30, 30));
    EXPECT_EQ(disk_.reads, 2) << "both blocks were cached";

    ASSERT_TRUE(write(kBlock - 4, "0123456789"));
    EXPECT_EQ(onDisk(kBlock - 4, 10), "0123456789");
    EXPECT_EQ(read(kBlock - 6, 14), onDisk(kBlock - 6, 14));
    EXPECT_EQ(disk_.reads, 2);
    // Larger than a block: straight from the file, and the same bytes as through the cache.
    EXPECT_EQ(read(0, 2 * kBlock), onDisk(0, 2 * kBlock));
    EXPECT_EQ(disk_.reads, 3);
    file_->clear();
    EXPECT_EQ(read(kBlock - 6, 14), onDisk(kBlock - 6, 14));
    EXPECT_EQ(disk_.reads, 5);
}

TEST_F(BlockCacheFileTest, FileEndStaysShortUntilTheFileGrowsOrAfterItShrinks) {
    start(kBlock + kBlock / 2);
    EXPECT_EQ(read(kBlock + kBlock / 2 - 8, 20), onDisk(kBlock + kBlock / 2 - 8, 8));
    EXPECT_EQ(read(3 * kBlock, 20), "");
    const std::string tail(kBlock, 'T');
    ASSERT_TRUE(write(kBlock + kBlock / 2, tail));
    EXPECT_EQ(read(kBlock + kBlock / 2 - 4, 20), onDisk(kBlock + kBlock / 2 - 4, 20));
    EXPECT_EQ(read(2 * kBlock + 100, 20), std::string(20, 'T'));

    ASSERT_TRUE(file_->truncate(kBlock + 10));
    EXPECT_EQ(read(kBlock, 20), onDisk(kBlock, 10));
    EXPECT_EQ(read(2 * kBlock + 100, 20), "");
    EXPECT_EQ(read(kBlock - 5, 10), onDisk(kBlock - 5, 10));
}

TEST_F(BlockCacheFileTest, FailedWriteOrReadLeavesNoStaleBlock) {
    start(2 * kBlock);
    EXPECT_EQ(read(100, 8), onDisk(100, 8));
    disk_.failWrites = true;
    EXPECT_FALSE(write(96, "ABCDEFGH"));
    disk_.failWrites = false;
    EXPECT_EQ(read(96, 8), onDisk(96, 8));
    EXPECT_EQ(read(96, 8).substr(0, 4), "ABCD");

    disk_.failReads = true;
    std::string out(8, '\0');
    EXPECT_EQ(file_->readAt(kBlock + 8, std::as_writable_bytes(std::span(out))), -1);
    disk_.failReads = false;
    EXPECT_EQ(read(kBlock + 8, 8), onDisk(kBlock + 8, 8));
}

TEST_F(BlockCacheFileTest, OldestBlockMakesRoomWhenTheBudgetIsSpent) {
    start(4 * kBlock, 2);
    for (size_t block : {0, 1, 2, 0}) {
        EXPECT_EQ(read(block * kBlock + 7, 9), onDisk(block * kBlock + 7, 9));
    }
    EXPECT_EQ(disk_.reads, 4) << "block 0 was read again after block 2 took its place";
    // Block 1 left for block 0; a write to it and one to the cached block 2 both read back.
    ASSERT_TRUE(write(kBlock + 7, "one"));
    ASSERT_TRUE(write(2 * kBlock + 7, "two"));
    EXPECT_EQ(read(2 * kBlock + 7, 3), "two");
    EXPECT_EQ(disk_.reads, 4);
    EXPECT_EQ(read(kBlock + 7, 3), "one");
}

}  // namespace
}  // namespace xbase::test
