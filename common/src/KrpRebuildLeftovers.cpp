/*
 * Removes the files that earlier rebuilds of one table left in its directory.
 * KrpRemoveRebuildLeftovers walks the directory and IsTemporaryOf judges each file name against
 * the table's stem. Matching paths are collected during the walk and removed after it, and every
 * error goes into the error code without stopping anything.
 */
#include "kr/KrpRebuildLeftovers.h"

#include <strings.h>

#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

bool AllDigits(std::string_view sv) {
    return !sv.empty() && sv.find_first_not_of("0123456789") == std::string_view::npos;
}

bool IsTemporaryOf(const std::string& strName, const std::string& strStem) {
    const size_t stDot = strName.rfind('.');
    // A name whose only dot is its first character, such as ".dbf", has no base and is never a
    // leftover.
    if (stDot == std::string::npos || stDot == 0) return false;
    const std::string strExt = strName.substr(stDot);
    if (strcasecmp(strExt.c_str(), ".dbf") != 0 && strcasecmp(strExt.c_str(), ".fpt") != 0 &&
        strcasecmp(strExt.c_str(), ".cdx") != 0 && strExt != ".~replace") {
        return false;
    }
    const std::string_view base(strName.data(), stDot);
    if (base == "." + strStem + "~tabulon") return true;
    const std::string strPrefix = ".__DBTEMP~" + strStem + "~";
    if (!base.starts_with(strPrefix)) return false;
    // For stem "T", ".__DBTEMP~T~123-4.dbf" leaves "123-4", which matches because there are digits
    // on both sides of the first dash; "123-" or "12a-4" do not match.
    const std::string_view owner = base.substr(strPrefix.size());
    const size_t stDash = owner.find('-');
    return stDash != std::string_view::npos && AllDigits(owner.substr(0, stDash)) &&
           AllDigits(owner.substr(stDash + 1));
}

}  // namespace

void KrpRemoveRebuildLeftovers(const fs::path& tableBase) {
    // A bare stem such as "T" has no parent, so the current directory is searched.
    const fs::path dir = tableBase.parent_path().empty() ? fs::path(".") : tableBase.parent_path();
    const std::string strStem = tableBase.filename().string();
    std::vector<fs::path> vecFound;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (IsTemporaryOf(it->path().filename().string(), strStem)) vecFound.push_back(it->path());
    }
    // Removal waits until the walk has ended, and a failed removal is passed over.
    for (const fs::path& path : vecFound) fs::remove(path, ec);
}
