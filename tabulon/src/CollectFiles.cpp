// Directory entries are sorted by name: a Linux directory hands them out in no useful order.
#include "CollectFiles.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "kr/KrPathPieces.h"
#include "kr/KrString.h"

namespace fs = std::filesystem;

namespace {

// ulAttributes holds either kFileAttributeDirectory or kFileAttributeNormal, nothing else.
struct Entry {
    std::string strName;
    unsigned ulAttributes;
};

// An empty directory string means the current one. An error opening the directory or moving to the
// next entry ends the listing with what was gathered so far. An entry whose type cannot be read
// counts as normal.
std::vector<Entry> ListDirectory(const std::string& strDir) {
    std::vector<Entry> vecEntries;
    std::error_code ec;
    fs::path dir = strDir.empty() ? fs::path(".") : fs::path(strDir);
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string strName = it->path().filename().string();
        if (strName.empty() || strName[0] == '.') continue;
        std::error_code ecType;
        bool bDirectory = it->is_directory(ecType);
        vecEntries.push_back(
            Entry{strName, bDirectory ? kFileAttributeDirectory : kFileAttributeNormal});
    }
    // std::string comparison sorts the names in byte order, so "B" comes before "a".
    std::sort(vecEntries.begin(), vecEntries.end(),
              [](const Entry& a, const Entry& b) { return a.strName < b.strName; });
    return vecEntries;
}

// strDir is prefixed as is, so it must be empty or end in "/". The match uses the name as it is on
// disk, and only the stored copy is upper-cased. For example, "a.dbf" in "data/" becomes
// "data/A.DBF".
void CollectIn(const std::string& strDir, const std::string& strName,
               std::vector<std::string>& vecList, unsigned ulRequired, unsigned ulExcluded,
               bool bUpperCase) {
    for (const Entry& entry : ListDirectory(strDir)) {
        if (ulRequired != 0 && (entry.ulAttributes & ulRequired) == 0) continue;
        if ((entry.ulAttributes & ulExcluded) != 0) continue;
        if (fnmatch(strName.c_str(), entry.strName.c_str(), 0) != 0) continue;
        KrString strEntry(entry.strName.c_str());
        if (bUpperCase) strEntry.ToUpper();
        vecList.push_back(strDir + strEntry.GetCharPtr());
    }
}

// Every directory below strDir ("dir/" form), depth first, each before its own subdirectories.
void CollectDirectories(const std::string& strDir, std::vector<std::string>& vecDirs) {
    for (const Entry& entry : ListDirectory(strDir)) {
        if ((entry.ulAttributes & kFileAttributeDirectory) == 0) continue;
        std::string strSub = strDir + entry.strName;
        std::error_code ec;
        // is_directory follows links, so a link to a directory carries the directory bit. Skipping
        // links here keeps the walk from following them or looping.
        if (fs::is_symlink(strSub, ec)) continue;
        strSub += "/";
        vecDirs.push_back(strSub);
        CollectDirectories(strSub, vecDirs);
    }
}

}  // namespace

void CollectFiles(const char* pszPattern, std::vector<std::string>& vecList, unsigned ulRequired,
                  unsigned ulExcluded, bool bRecursive, bool bUpperCase) {
    std::string strDir(KrGetFileDirWithDrive(pszPattern).GetCharPtr());
    // The name pattern is whatever follows the directory part, for example "*.dbf" after "data/".
    std::string strName = std::string(pszPattern).substr(strDir.size());
    CollectIn(strDir, strName, vecList, ulRequired, ulExcluded, bUpperCase);
    if (!bRecursive) return;
    std::vector<std::string> vecDirs;
    // All directories are gathered before any search, so the top directory's matches come first,
    // then each subdirectory's in depth-first order.
    CollectDirectories(strDir, vecDirs);
    for (const std::string& strSub : vecDirs) {
        CollectIn(strSub, strName, vecList, ulRequired, ulExcluded, bUpperCase);
    }
}
