// The memo file of a table: FPT read and write with in-place reuse of a memo's blocks, DBT read.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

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
    // block or its length lies outside the file.
    int read(uint32_t block, std::string& out);
    // Stores data and gives its block in newBlock (0 for empty data). The old memo's blocks are
    // reused when the data fits in them; otherwise the data goes to the end of the file.
    int write(uint32_t oldBlock, std::string_view data, uint32_t& newBlock);

    File& file() { return *file_; }

private:
    // Block header plus the text of most memos in one read.
    static constexpr size_t kFirstReadSize = 512;

    int readDbt(uint32_t block, std::string& out);
    bool withinFile(uint64_t start, uint64_t length);
    uint32_t blocksFor(uint64_t bytes) const;
    int lockHeader();
    void unlockHeader();

    std::unique_ptr<File> file_;
    MemoKind kind_;
    bool lockFree_;  // exclusive use: no other writer to serialise with
    uint32_t blockSize_ = kFptDefaultBlockSize;
};

}  // namespace xbase
