// The I/O seam of the engine: every byte of a table, memo or index file goes through File, and
// every file a table replacement moves goes through the context's renamer, so tests can replace
// them with files that return short reads, fail writes or stop the process at a chosen step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>

struct CODE4;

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
// kRebuild: exclusive, and marked so that others' shared opens wait for its end instead of
// failing at once.
enum class ShareMode { kShared, kExclusive, kRebuild };

struct OpenResult {
    std::unique_ptr<File> file;
    int error = 0;  // errno when file is empty; EAGAIN: the file is being rebuilt or was replaced
};

// Opens files for the engine; the context holds one and tests may install their own.
using FileOpener =
    std::function<OpenResult(const std::filesystem::path& path, OpenMode mode, ShareMode share)>;
// Renames from over to (to may exist) or, with an empty to, removes from; false on failure.
using FileRenamer =
    std::function<bool(const std::filesystem::path& from, const std::filesystem::path& to)>;

// The real opener: open(2), OFD byte-range locks and a whole-file flock that refuses an exclusive
// open while others have the file open (and the reverse).
OpenResult openPosixFile(const std::filesystem::path& path, OpenMode mode, ShareMode share);
// The real renamer: rename(2) and unlink(2); a file that is already gone counts as removed.
bool renamePosixFile(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace xbase

// Installs the opener and renamer every later open, create and replacement of this context uses.
void code4fileSeam(CODE4* c4, xbase::FileOpener opener, xbase::FileRenamer renamer);
