#include "platform/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "file_lock.h"

namespace plat {
namespace {

// Closes the descriptor and, until Keep(), removes the file it was made for.
class TempFile {
public:
    TempFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
    ~TempFile() {
        const int nSaved = errno;
        if (fd_ >= 0) close(fd_);
        if (!bKept_) unlink(path_.c_str());
        errno = nSaved;
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    int Fd() const { return fd_; }
    const std::filesystem::path& Path() const { return path_; }
    // fd_ is cleared before close, so the destructor never closes the descriptor a second time,
    // even when close fails.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return close(fd) == 0;
    }
    void Keep() { bKept_ = true; }

private:
    std::filesystem::path path_;
    int fd_;
    bool bKept_ = false;
};

bool WriteAll(int fd, std::string_view sv) {
    while (!sv.empty()) {
        const ssize_t n = write(fd, sv.data(), sv.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        sv.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::optional<TempFile> CreateTempBeside(const std::filesystem::path& target) {
    static std::atomic<unsigned> s_uCounter{0};
    for (int nTry = 0; nTry < 100; ++nTry) {
        std::filesystem::path temp = target;
        // For /etc/app.ini, process 4321 and counter 7 the name is /etc/.app.ini.4321.7.tmp; the
        // same folder keeps the rename within one file system.
        temp.replace_filename("." + target.filename().string() + "." + std::to_string(getpid()) +
                              "." + std::to_string(s_uCounter++) + ".tmp");
        const int fd =
            open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd >= 0) return std::optional<TempFile>(std::in_place, std::move(temp), fd);
        if (errno != EEXIST) return std::nullopt;
    }
    return std::nullopt;
}

void SyncDirectory(const std::filesystem::path& dir) {
    // An empty parent path, as for a bare file name, means the current directory.
    const int fd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    fsync(fd);  // the rename is durable only with its directory; a failure here changes nothing
    close(fd);
}

}  // namespace

std::optional<std::string> ReadWholeFile(const std::filesystem::path& file) {
    const int fd = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return std::string();
        return std::nullopt;
    }
    std::string bytes;
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int nSaved = errno;
            close(fd);
            errno = nSaved;
            return std::nullopt;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    close(fd);
    return bytes;
}

bool ReplaceFile(const std::filesystem::path& file, std::string_view svBytes) {
    // Through a symbolic link the link stays and its target gets the new text.
    std::error_code ec;
    const bool bLink =
        std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::symlink;
    // canonical fails for a dangling link, and the call then returns false with that error.
    const std::filesystem::path target = bLink ? std::filesystem::canonical(file, ec) : file;
    if (bLink && ec) {
        errno = ec.value();
        return false;
    }
    struct stat st {};
    const bool bExisted = stat(target.c_str(), &st) == 0;

    std::optional<TempFile> temp = CreateTempBeside(target);
    if (!temp) return false;
    if (!WriteAll(temp->Fd(), svBytes) || fsync(temp->Fd()) != 0) return false;
    // 07777 keeps the permission, set-id and sticky bits of st_mode and drops its file type bits.
    if (bExisted && fchmod(temp->Fd(), st.st_mode & 07777) != 0) return false;
    if (!temp->Close()) return false;
    // On any failure up to here the TempFile destructor removes the temporary file, and the target
    // is untouched.
    if (rename(temp->Path().c_str(), target.c_str()) != 0) return false;
    temp->Keep();
    SyncDirectory(target.parent_path());
    return true;
}

FileReplaceLock::FileReplaceLock(const std::filesystem::path& file)
    : fd_(open((file.string() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ >= 0 && !FlockRetrying(fd_, LOCK_EX)) {
        const int nSaved = errno;
        close(fd_);
        fd_ = -1;
        errno = nSaved;
    }
}

FileReplaceLock::~FileReplaceLock() {
    if (fd_ >= 0) close(fd_);
}

}  // namespace plat
