/*
 * Finds where this user's server lives and vets the folder and peers it depends on. Environment
 * overrides come first, an empty variable counting as unset, and the default folder carries the
 * effective uid so each user gets a separate one. PrepareDirectory creates the folder and checks
 * its type, owner and mode, and PeerCredentials reads the SO_PEERCRED data of a connected socket.
 */
#include "wire/endpoint.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/process.h"

namespace nexa {
namespace {

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

}  // namespace

std::filesystem::path NexaDirectory() {
    std::string dir = Environment("NEXA_DIR");
    if (!dir.empty()) return dir;
    return plat::RuntimeDirectory() / ("nexa-" + std::to_string(geteuid()));
}

std::filesystem::path SocketPath() { return NexaDirectory() / "nexad.sock"; }

std::string SharedMemoryName() {
    std::string name = Environment("NEXA_MEM_NAME");
    return name.empty() ? std::string("NEXA_MEM") : name;
}

bool PrepareDirectory(const std::filesystem::path& dir, std::string& error) {
    // EEXIST is tolerated so an existing folder goes on to the checks below, which decide whether
    // it is acceptable.
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + dir.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // lstat, not stat: a symbolic link at the path is seen as a link and fails the S_ISDIR test
    // instead of being followed.
    if (lstat(dir.c_str(), &info) != 0) {
        error = "cannot inspect " + dir.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = dir.string() + " is not a folder";
        return false;
    }
    // Mask 077 holds the group and other permission bits; any of them set, as in 0750, is
    // rejected, as is a folder of another uid.
    if (info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        error = dir.string() + " must belong to this user with mode 0700";
        return false;
    }
    return true;
}

bool PeerCredentials(int fd, uint32_t& uid, uint32_t& pid) {
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    // On failure uid and pid are left as they were.
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    uid = credentials.uid;
    pid = static_cast<uint32_t>(credentials.pid);
    return true;
}

}  // namespace nexa
