#include "platform/shared_memory.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "file_lock.h"

namespace plat {
namespace {

std::string ObjectName(std::string_view svName) {
    std::string name = "/" + std::string(svName);
    std::replace(name.begin() + 1, name.end(), '/', '_');
    return name;
}

// Whether the name still leads to the object behind fd. A creator that ends unlinks the name and
// then drops its lock, so a newcomer may lock an object that has no name any more.
bool StillNamed(int fd, const std::string& name) {
    const int fdNow = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (fdNow < 0) return false;
    struct stat stLocked {
    }, stNow{};
    const bool bSame = fstat(fd, &stLocked) == 0 && fstat(fdNow, &stNow) == 0 &&
                       stLocked.st_dev == stNow.st_dev && stLocked.st_ino == stNow.st_ino;
    close(fdNow);
    return bSame;
}

void CloseKeepingErrno(int fd) {
    const int nSaved = errno;
    close(fd);
    errno = nSaved;
}

}  // namespace

SharedMemory::SharedMemory(std::string name, int fd, void* data, size_t size)
    : name_(std::move(name)), fd_(fd), data_(data), size_(size) {}

std::unique_ptr<SharedMemory> SharedMemory::Create(std::string_view svName, size_t stBytes) {
    if (stBytes == 0) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string name = ObjectName(svName);
    for (int nTry = 0; nTry < 10; ++nTry) {
        const int fd = shm_open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) return nullptr;
        if (!FlockRetrying(fd, LOCK_EX | LOCK_NB)) {
            const bool bHeld = errno == EWOULDBLOCK;
            CloseKeepingErrno(fd);
            if (bHeld) errno = EEXIST;
            return nullptr;
        }
        if (!StillNamed(fd, name)) {
            close(fd);
            continue;
        }
        // New or left by a crashed creator: either way it starts zero-filled, as a new mapping.
        if (ftruncate(fd, 0) != 0 || ftruncate(fd, static_cast<off_t>(stBytes)) != 0) {
            shm_unlink(name.c_str());
            CloseKeepingErrno(fd);
            return nullptr;
        }
        void* pv = mmap(nullptr, stBytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (pv == MAP_FAILED) {
            shm_unlink(name.c_str());
            CloseKeepingErrno(fd);
            return nullptr;
        }
        return std::unique_ptr<SharedMemory>(new SharedMemory(name, fd, pv, stBytes));
    }
    errno = EAGAIN;
    return nullptr;
}

bool SharedMemory::Exists(std::string_view svName) {
    const int nSaved = errno;
    const std::string name = ObjectName(svName);
    const int fd = shm_open(name.c_str(), O_RDONLY | O_CLOEXEC, 0);
    bool bLive = false;
    if (fd >= 0) {
        if (FlockRetrying(fd, LOCK_SH | LOCK_NB))
            flock(fd, LOCK_UN);  // nobody holds it: stale
        else
            bLive = errno == EWOULDBLOCK;
        close(fd);
    }
    errno = nSaved;
    return bLive;
}

SharedMemory::~SharedMemory() {
    munmap(data_, size_);
    // The name goes before the lock, so that nobody finds a named segment without its creator.
    shm_unlink(name_.c_str());
    close(fd_);
}

}  // namespace plat
