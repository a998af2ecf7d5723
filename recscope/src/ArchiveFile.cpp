#include "ArchiveFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

ArchiveFile::~ArchiveFile() { Close(); }

bool ArchiveFile::Open(const char* pszPath) {
    Close();
    int fd;
    do {
        fd = open(pszPath, O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        _strOpenError = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // A directory opens for reading on Linux but is no archive.
    if (fstat(fd, &st) != 0) {
        _strOpenError = std::strerror(errno);
    } else if (S_ISDIR(st.st_mode)) {
        _strOpenError = "it is a directory";
    } else if (flock(fd, LOCK_SH | LOCK_NB) != 0) {
        _strOpenError = errno == EWOULDBLOCK
                            ? "a writer holds it locked (the archive is being written)"
                            : std::strerror(errno);
    } else {
        _fd = fd;
        _strOpenError.clear();
        return true;
    }
    close(fd);
    return false;
}

int64_t ArchiveFile::ReadAt(void* pvBuffer, size_t stLen, int64_t i64Offset) const {
    auto* pb = static_cast<char*>(pvBuffer);
    size_t stDone = 0;
    while (stDone < stLen) {
        ssize_t n =
            pread(_fd, pb + stDone, stLen - stDone, i64Offset + static_cast<int64_t>(stDone));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        stDone += static_cast<size_t>(n);
    }
    return static_cast<int64_t>(stDone);
}

int64_t ArchiveFile::GetSize() const {
    struct stat st {};
    if (fstat(_fd, &st) != 0) return -1;
    return st.st_size;
}

void ArchiveFile::Close() {
    if (_fd >= 0) close(_fd);  // also drops the shared lock
    _fd = -1;
}
