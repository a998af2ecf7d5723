// The archive file opened for reading: the owner of its descriptor and the one place that reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Reads are positioned reads (seek and read in one system call). A reader holds a shared lock on
// the file while it is open, and opening fails while a writer holds the exclusive lock: on
// Linux this stands in for the share mode that keeps a file being written and a file being
// inspected apart.
class ArchiveFile {
public:
    ArchiveFile() = default;
    ~ArchiveFile();
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;

    // Opens an existing file for reading; false when it cannot be opened or a writer holds it.
    // A file opened before is closed first.
    bool Open(const char* pszPath);
    bool IsOpen() const { return _fd >= 0; }
    // Why the last Open failed, for the user.
    const std::string& GetOpenError() const { return _strOpenError; }

    // Reads up to stLen bytes from i64Offset; returns the bytes delivered, fewer only at the end
    // of the file, or -1 on an error.
    int64_t ReadAt(void* pvBuffer, size_t stLen, int64_t i64Offset) const;
    // Size of the file in bytes; -1 when it cannot be read.
    int64_t GetSize() const;

private:
    void Close();

    int _fd = -1;
    std::string _strOpenError;
};
