/*
 * Creates directories and deletes files whose names match an asterisk wildcard, using
 * std::filesystem with error codes and reporting failure through the bool results.
 */
#include "kr/KrFileOps.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "kr/KrWildCard.h"

namespace fs = std::filesystem;

bool KrCreateDirectory(const char* pszPath, bool bWithParents) {
    if (pszPath == nullptr || *pszPath == '\0') return false;
    const fs::path path(pszPath);
    std::error_code ec;
    if (bWithParents)
        fs::create_directories(path, ec);
    else
        fs::create_directory(path, ec);
    // Success is judged by the result: a directory that already existed counts as created, and a
    // plain file at the path gives false.
    return fs::is_directory(path, ec);
}

namespace {

bool DeleteMatching(const fs::path& dir, const std::string& strPattern, bool bRecursive) {
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
    if (ec) return true;  // nothing there to delete
    bool bAllDeleted = true;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        const fs::directory_entry& entry = *it;
        std::error_code ecEntry;
        // Directories are never deleted. A symlink to a directory is matched by name like a file,
        // so the link may be removed, but its target is not entered.
        if (entry.is_directory(ecEntry) && !entry.is_symlink(ecEntry)) {
            if (bRecursive) bAllDeleted &= DeleteMatching(entry.path(), strPattern, true);
            continue;
        }
        // The pattern is matched against the file name only, not the whole path.
        if (!CheckAsteriskWildCard(entry.path().filename().c_str(), strPattern.c_str())) continue;
        if (!fs::remove(entry.path(), ecEntry)) bAllDeleted = false;
    }
    // An error while iterating also makes the result false.
    return bAllDeleted && !ec;
}

}  // namespace

bool KrDeleteFiles(const char* pszPattern, bool bRecursive) {
    if (pszPattern == nullptr || *pszPattern == '\0') return false;
    const fs::path pattern(pszPattern);
    const fs::path dir = pattern.has_parent_path() ? pattern.parent_path() : fs::path(".");
    return DeleteMatching(dir, pattern.filename().string(), bRecursive);
}
