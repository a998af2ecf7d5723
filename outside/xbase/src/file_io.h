// The I/O seam of the engine: every byte of a table, memo or index file goes through File, so
// tests can replace it with a file that returns short reads or fails writes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

namespace xbase {

enum class LockKind { kRead, kWrite };

// One open file. Offsets are absolute; reads and writes never move a shared position, so one
// File may serve several readers of the same table object.
class File {
public:
    virtual ~File() = default;

    // Reads up to buffer.size() bytes at offset; gives the count read (short at end of file) or
    // -1 on an I/O error.
    virtual long long readAt(uint64_t offset, std::span<std::byte> buffer) = 0;
    // Writes all bytes at offset; false when any of them could not be written.
    virtual bool writeAt(uint64_t offset, std::span<const std::byte> bytes) = 0;
    // Current length in bytes, or -1 on an I/O error.
    virtual long long size() = 0;
    virtual bool truncate(uint64_t length) = 0;
    // Byte-range lock owned by this open file (not by the process): two Files of one path in one
    // process exclude each other. Never waits; false when another holder conflicts.
    virtual bool tryLock(uint64_t offset, uint64_t length, LockKind kind) = 0;
    virtual void unlock(uint64_t offset, uint64_t length) = 0;
};

enum class OpenMode { kReadOnly, kReadWrite, kCreate };
enum class ShareMode { kShared, kExclusive };

struct OpenResult {
    std::unique_ptr<File> file;
    int error = 0;  // errno when file is empty
};

// Opens files for the engine; the context holds one and tests may install their own.
using FileOpener =
    std::function<OpenResult(const std::filesystem::path& path, OpenMode mode, ShareMode share)>;

// The real opener: open(2), OFD byte-range locks and a whole-file flock that refuses an exclusive
// open while others have the file open (and the reverse).
OpenResult openPosixFile(const std::filesystem::path& path, OpenMode mode, ShareMode share);

// The engine's error code for an errno of a failed open (kErrFileFind for a missing file).
int openErrorCode(int error);

}  // namespace xbase
