// flock that carries on through signal interruptions.
#pragma once

#include <sys/file.h>

#include <cerrno>

namespace plat {

// False (errno set, EWOULDBLOCK for a held lock with LOCK_NB) when the lock cannot be had.
inline bool FlockRetrying(int fd, int nOperation) {
    while (flock(fd, nOperation) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

}  // namespace plat
