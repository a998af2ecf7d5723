/*
 * Locks a state file through a separate "<path>.lock" file and reads or replaces the whole state
 * file with POSIX calls. A writer holds a StateLock while ReplaceWholeFile writes
 * "<path>.tmp.<pid>" and renames it over the target, so ReadWholeFile returns either the old text
 * or the new text. The lock sits on a separate file because the rename puts a new inode in place
 * of the state file, and a lock taken on the old inode would not be seen by the next writer.
 */
#include "state_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace quad {
namespace {

// Closes the descriptor when it leaves scope.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return fd_; }
    // Closes now, so that a failing close (a late write error) can be seen.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        // fd_ is cleared first, so the destructor does not close the descriptor a second time.
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

}  // namespace

StateLock::StateLock(const std::filesystem::path& statePath)
    : fd_(::open((statePath.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ < 0) return;
    int result;
    do {
        result = ::flock(fd_, LOCK_EX);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        ::close(fd_);
        fd_ = -1;
    }
}

StateLock::~StateLock() {
    if (fd_ >= 0) ::close(fd_);
}

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) return std::nullopt;
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        // A read of zero bytes means end of file; an empty file gives an empty string.
        if (n == 0) return text;
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::nullopt;
        text.append(buffer, static_cast<size_t>(n));
    }
}

bool ReplaceWholeFile(const std::filesystem::path& path, const std::string& text) {
    const std::string tempPath = path.string() + ".tmp." + std::to_string(::getpid());
    FileDescriptor file(::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (file.Get() < 0) return false;
    size_t done = 0;
    bool written = true;
    while (written && done < text.size()) {
        const ssize_t n = ::write(file.Get(), text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // A write of zero bytes counts as failure, so the loop cannot spin forever.
        written = n > 0;
        if (written) done += static_cast<size_t>(n);
    }
    // A failed close is checked before the rename, so a late write error never replaces the old
    // file.
    if (file.Close() && written && ::rename(tempPath.c_str(), path.c_str()) == 0) return true;
    ::unlink(tempPath.c_str());
    return false;
}

}  // namespace quad
