#include "platform/named_mutex.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "file_lock.h"
#include "platform/process.h"

namespace plat {
namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(10);

}  // namespace

NamedMutex::NamedMutex(std::string_view svName) {
    std::string fileName(svName);
    std::replace_if(
        fileName.begin(), fileName.end(), [](char ch) { return ch == '/' || ch == '\\'; }, '_');
    const std::filesystem::path path = RuntimeDirectory() / (fileName + ".lock");
    // Private to the user, as a session's mutex is; a planted symbolic link is not followed.
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

NamedMutex::~NamedMutex() {
    if (fd_ >= 0) close(fd_);  // releases the lock with the descriptor
}

bool NamedMutex::TryLock() {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    if (held_) return true;
    held_ = FlockRetrying(fd_, LOCK_EX | LOCK_NB);
    return held_;
}

bool NamedMutex::Lock(unsigned long ulTimeoutMs) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    if (held_) return true;
    if (ulTimeoutMs >= kInfinite32) {
        held_ = FlockRetrying(fd_, LOCK_EX);
        return held_;
    }
    // flock has no time-out of its own: try again until the time is up.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ulTimeoutMs);
    for (;;) {
        if (TryLock()) return true;
        if (errno != EWOULDBLOCK) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            errno = ETIMEDOUT;
            return false;
        }
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kPollInterval, deadline - now));
    }
}

void NamedMutex::Unlock() {
    if (!held_) return;
    FlockRetrying(fd_, LOCK_UN);
    held_ = false;
}

}  // namespace plat
