// POSIX implementation of the engine's file seam.
#include "file_io.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace xbase {
namespace {

class PosixFile final : public File {
public:
    explicit PosixFile(int fd) : fd_(fd) {}
    ~PosixFile() override { ::close(fd_); }
    PosixFile(const PosixFile&) = delete;
    PosixFile& operator=(const PosixFile&) = delete;

    long long readAt(uint64_t offset, std::span<std::byte> buffer) override {
        size_t done = 0;
        while (done < buffer.size()) {
            ssize_t n = ::pread(fd_, buffer.data() + done, buffer.size() - done,
                                static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return -1;
            if (n == 0) break;
            done += static_cast<size_t>(n);
        }
        return static_cast<long long>(done);
    }

    bool writeAt(uint64_t offset, std::span<const std::byte> bytes) override {
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                 static_cast<off_t>(offset + done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    long long size() override {
        struct stat st {};
        if (::fstat(fd_, &st) != 0) return -1;
        return st.st_size;
    }

    bool truncate(uint64_t length) override {
        return ::ftruncate(fd_, static_cast<off_t>(length)) == 0;
    }

    bool tryLock(uint64_t offset, uint64_t length, LockKind kind) override {
        return setLock(offset, length, kind == LockKind::kWrite ? F_WRLCK : F_RDLCK);
    }

    void unlock(uint64_t offset, uint64_t length) override { setLock(offset, length, F_UNLCK); }

private:
    bool setLock(uint64_t offset, uint64_t length, short type) {
        struct flock fl {};
        fl.l_type = type;
        fl.l_whence = SEEK_SET;
        fl.l_start = static_cast<off_t>(offset);
        fl.l_len = static_cast<off_t>(length);
        fl.l_pid = 0;  // required for open-file-description locks
        while (::fcntl(fd_, F_OFD_SETLK, &fl) != 0) {
            if (errno != EINTR) return false;
        }
        return true;
    }

    int fd_;
};

}  // namespace

namespace {

bool ofdLock(int fd, uint64_t offset, short type) {
    struct flock fl {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = 1;
    while (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool rebuildMarked(int fd) {
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(kRebuildLockOffset);
    fl.l_len = 1;
    return ::fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type != F_UNLCK;
}

// Whether fd still is the file at path: a rebuild may have put a new file in its place between
// the open and the lock, and the old one must then not be written.
bool stillAtPath(int fd, const std::filesystem::path& path) {
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

}  // namespace

OpenResult openPosixFile(const std::filesystem::path& path, OpenMode mode, ShareMode share) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::kReadOnly:
            flags |= O_RDONLY;
            break;
        case OpenMode::kReadWrite:
            flags |= O_RDWR;
            break;
        case OpenMode::kCreate:
            flags |= O_RDWR | O_CREAT;
            break;
    }
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return {nullptr, errno};
    auto fail = [fd](int error) {
        ::close(fd);
        return OpenResult{nullptr, error};
    };
    // A rebuild marks the file before it asks for it alone, so that shared openers who find it
    // taken know to wait; two rebuilds of one table exclude each other on the mark.
    if (share == ShareMode::kRebuild && !ofdLock(fd, kRebuildLockOffset, F_WRLCK)) {
        return fail(EBUSY);
    }
    // A new file replaces an old one only while nobody else has it open.
    bool creating = mode == OpenMode::kCreate;
    int how = (creating || share != ShareMode::kShared ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(fd, how) != 0) {
        const int error = errno;
        if (error != EWOULDBLOCK) return fail(error);
        return fail(share == ShareMode::kShared && rebuildMarked(fd) ? EAGAIN : EBUSY);
    }
    if (!creating && !stillAtPath(fd, path)) return fail(EAGAIN);
    if (creating && ::ftruncate(fd, 0) != 0) return fail(errno);
    if (creating && share == ShareMode::kShared) ::flock(fd, LOCK_SH | LOCK_NB);
    return {std::make_unique<PosixFile>(fd), 0};
}

bool renamePosixFile(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (to.empty()) return ::unlink(from.c_str()) == 0 || errno == ENOENT;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

}  // namespace xbase
