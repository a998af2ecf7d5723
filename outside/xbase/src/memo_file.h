// The memo file of a table: FPT read and write with in-place reuse of a memo's blocks, DBT read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dbf_layout.h"
#include "file_io.h"
#include "fpt_layout.h"

namespace xbase {

class MemoFile {
public:
    MemoFile(std::unique_ptr<File> file, MemoKind kind, bool lockFree);

    // Checks the header and learns the block size; an error code when it is not a memo file.
    int load();
    // Writes the header of a new, empty FPT file.
    int initialize(uint32_t blockSize);

    // Reads the memo at block into out; block 0 is the empty memo. kErrMemoCorrupt when the
    // block or its length lies outside the file. A pass other than 0 lets the memo come from the
    // read-ahead window filled in that same pass, for memos read in ascending blocks (each
    // starting shortly after the one before); a window filled in another pass, or before any
    // write of ours, is never used.
    int read(uint32_t block, std::string& out, uint64_t pass = 0);
    // Stores data and gives its block in newBlock (0 for empty data). The old memo's blocks are
    // reused when the data fits in them; otherwise the data goes to the end of the file.
    int write(uint32_t oldBlock, std::string_view data, uint32_t& newBlock);
    // Writes the memos held back (exclusive use) and the header's next free block.
    int flush();

    File& file() { return *file_; }
    // Gives the read-ahead window's memory back.
    void freeReadAhead();

private:
    // Block header plus the text of most memos in one read; also the smallest read-ahead window,
    // which doubles up to the largest while windows are well used and halves while they are not.
    static constexpr size_t kFirstReadSize = 512;
    static constexpr size_t kMaxWindowSize = 256 * 1024;
    static constexpr size_t kHeldBytes = 256 * 1024;

    int readDbt(uint32_t block, std::string& out);
    int readAhead(uint64_t start, uint64_t pass, std::string& out);
    int readDirect(uint64_t start, std::string& out);
    // Copies the memo at start from the window when its header and text lie inside it.
    bool takeFromWindow(uint64_t start, std::string& out);
    // Reads the window afresh from start and gives the count read (-1 on an error); its size
    // follows how well the last window was used.
    long long refillWindow(uint64_t start, uint64_t pass);
    // The memo at start, whose first got bytes (-1 on an error) were read into first; the rest
    // comes from the file.
    int readFrom(uint64_t start, std::span<const std::byte> first, long long got, std::string& out);
    bool withinFile(uint64_t start, uint64_t length);
    uint32_t blocksFor(uint64_t bytes) const;
    int loadNextFree(uint32_t& nextFree);
    // Held back in exclusive use until the held blocks reach kHeldBytes or the next flush.
    int storeNextFree(uint32_t nextFree);
    bool inHeld(uint64_t offset) const;
    // The held bytes from offset on (empty beyond them); offset lies in the held blocks.
    std::span<const std::byte> heldFrom(uint64_t offset) const;
    // Like File::readAt, with the held blocks in place of the file's.
    long long readStored(uint64_t offset, std::span<std::byte> buffer);
    // Writes the blocks of a memo at block; new ones (appending) are held back in exclusive use.
    bool store(uint32_t block, std::span<const std::byte> bytes, bool appending);
    int lockHeader();
    void unlockHeader();

    std::unique_ptr<File> file_;
    MemoKind kind_;
    bool lockFree_;  // exclusive use: no other writer to serialise with
    uint32_t blockSize_ = kFptDefaultBlockSize;

    std::vector<std::byte> window_;  // file bytes windowStart_ .. windowStart_ + windowLength_
    uint64_t windowStart_ = 0;
    size_t windowLength_ = 0;
    uint64_t windowPass_ = 0;  // 0: the window holds nothing usable
    size_t windowUsed_ = 0;    // bytes of the memos taken from it
    size_t windowSize_ = kFirstReadSize;
    uint64_t nextStart_ = 0;  // where the memo last read ends

    // With the file to ourselves (lockFree_) new memos are collected and written in one block,
    // and the next free block is kept here once known (0: read it from the header).
    std::vector<std::byte> held_;  // blocks heldFirst_ .. nextFree_ - 1, not yet in the file
    uint32_t heldFirst_ = 0;
    uint32_t nextFree_ = 0;
};

}  // namespace xbase
