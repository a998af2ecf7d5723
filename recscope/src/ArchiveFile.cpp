#include "ArchiveFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The process that holds the exclusive whole-file lock on the file, from the kernel's list in
// /proc/locks ("1: FLOCK  ADVISORY  WRITE <pid> <major>:<minor>:<inode> 0 EOF", numbers of the
// device in hex); 0 when the list does not tell.
unsigned long WriterOf(const struct stat& st) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
        std::istringstream fields(line);
        std::string number, kind, mode, access, file;
        unsigned long ulPid = 0;
        fields >> number >> kind;
        if (kind == "->") continue;  // a process waiting for the lock, not its holder
        if (!(fields >> mode >> access >> ulPid >> file) || kind != "FLOCK" || access != "WRITE") {
            continue;
        }
        unsigned int uMajor = 0, uMinor = 0;
        unsigned long long ullInode = 0;
        if (std::sscanf(file.c_str(), "%x:%x:%llu", &uMajor, &uMinor, &ullInode) == 3 &&
            uMajor == major(st.st_dev) && uMinor == minor(st.st_dev) && ullInode == st.st_ino) {
            return ulPid;
        }
    }
    return 0;
}

std::string LockedText(const struct stat& st) {
    std::string text = "a writer holds it locked (the archive is being written";
    if (const unsigned long ulPid = WriterOf(st)) text += ", by process " + std::to_string(ulPid);
    return text + ")";
}

}  // namespace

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
        _strOpenError = errno == EWOULDBLOCK ? LockedText(st) : std::strerror(errno);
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
