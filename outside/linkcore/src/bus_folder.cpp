/*
 * Gives each bus a folder under BusRoot that only this user may enter. PrepareBusFolder creates
 * and checks the root and then the bus folder with PrepareFolder. It returns the canonical path,
 * which StationPath combines with an address to name a station's socket. ValidBusName keeps names
 * to one plain path component.
 */
#include "bus_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/process.h"

namespace linkcore {
namespace {

constexpr size_t kMaxBusName = 64;

bool PrepareFolder(const std::filesystem::path& dir, std::string& error) {
    // EEXIST is accepted, so an existing folder is used, but it must still pass the checks below.
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "cannot create " + dir.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    // lstat does not follow links, so a symbolic link in place of the folder fails the folder
    // test.
    if (::lstat(dir.c_str(), &info) != 0) {
        error = "cannot inspect " + dir.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode)) {
        error = dir.string() + " is not a folder";
        return false;
    }
    // An existing folder is refused rather than repaired: mode 0750 fails, since 0750 & 077 is
    // 050.
    if (info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        error = dir.string() + " must belong to this user with mode 0700";
        return false;
    }
    return true;
}

}  // namespace

std::filesystem::path BusRoot() {
    const char* pszDir = std::getenv("FDLBUS_DIR");
    if (pszDir && *pszDir) return pszDir;
    return plat::RuntimeDirectory() / ("fdlbus-" + std::to_string(::geteuid()));
}

bool ValidBusName(std::string_view svBus) {
    if (svBus.empty() || svBus.size() > kMaxBusName) return false;
    for (const char ch : svBus) {
        const bool bLetter = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
        const bool bDigit = ch >= '0' && ch <= '9';
        if (!bLetter && !bDigit && ch != '_' && ch != '-') return false;
    }
    return true;
}

std::filesystem::path PrepareBusFolder(std::string_view svBus, std::string& error) {
    const std::filesystem::path root = BusRoot();
    const std::filesystem::path folder = root / std::string(svBus);
    if (!PrepareFolder(root, error) || !PrepareFolder(folder, error)) return {};
    std::error_code code;
    // Resolving links in the root's parents too means every station builds the same socket path
    // strings, which HandleDatagram compares.
    std::filesystem::path canonical = std::filesystem::canonical(folder, code);
    if (code) {
        error = "cannot resolve " + folder.string() + ": " + code.message();
        return {};
    }
    return canonical;
}

// Address 5 gives "<folder>/5", in decimal without padding.
std::filesystem::path StationPath(const std::filesystem::path& busFolder, uint8_t address) {
    return busFolder / std::to_string(address);
}

}  // namespace linkcore
