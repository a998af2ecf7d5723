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

OpenResult openPosixFile(const std::filesystem::path& path, OpenMode mode, ShareMode share) {
    int flags = O_CLOEXEC;
    switch (mode) {
        case OpenMode::kReadOnly: flags |= O_RDONLY; break;
        case OpenMode::kReadWrite: flags |= O_RDWR; break;
        case OpenMode::kCreate: flags |= O_RDWR | O_CREAT; break;
    }
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) return {nullptr, errno};
    // A new file replaces an old one only while nobody else has it open.
    bool creating = mode == OpenMode::kCreate;
    int how = (creating || share == ShareMode::kExclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    if (::flock(fd, how) != 0 || (creating && ::ftruncate(fd, 0) != 0)) {
        int error = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return {nullptr, error};
    }
    if (creating && share == ShareMode::kShared) ::flock(fd, LOCK_SH | LOCK_NB);
    return {std::make_unique<PosixFile>(fd), 0};
}

}  // namespace xbase
