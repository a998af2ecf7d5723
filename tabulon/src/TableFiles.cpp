// File names of a conversion, and the swap of a rebuilt table for the old one through the
// engine, which never leaves the table missing or half replaced.
#include "TableFiles.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "kr/KrPathPieces.h"
#include "kr/KrThrow.h"
#include "kr/KrpRebuildLeftovers.h"

namespace fs = std::filesystem;

namespace {

// The same ending is appended to build a document's name and stripped to find its table, so each
// direction undoes the other.
constexpr char kDocumentExt[] = ".dbf.xml";

// The files base + ext in any case of ext.
std::vector<fs::path> FindCompanions(const fs::path& base, const char* pszExt) {
    std::vector<fs::path> vecFound;
    // A base with no directory is searched in ".", but found paths keep the base's own empty
    // directory, giving "DATA.DBF" and not "./DATA.DBF".
    fs::path dir = base.parent_path().empty() ? fs::path(".") : base.parent_path();
    std::string strStem = base.filename().string();
    std::error_code ec;
    // A directory that cannot be read ends the loop and returns what was found so far.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string strName = it->path().filename().string();
        // The stem must match exactly while the ending may differ in case: base "dir/DATA" with
        // ".dbf" finds "DATA.DBF" and "DATA.dbf" but not "data.dbf".
        if (strName.size() == strStem.size() + std::strlen(pszExt) &&
            strName.compare(0, strStem.size(), strStem) == 0 &&
            strcasecmp(strName.c_str() + strStem.size(), pszExt) == 0) {
            vecFound.push_back(base.parent_path() / strName);
        }
    }
    return vecFound;
}

void DeleteOld(const fs::path& path, const char* pszKind) {
    std::error_code ec;
    fs::remove(path, ec);
    // symlink_status finds a link even when its target is missing, so a link left in place also
    // counts as not deleted.
    if (fs::exists(fs::symlink_status(path, ec))) {
        KrThrow((KrString("could not delete old ") + pszKind + " file: " + path.c_str()));
    }
}

void DeleteAll(const fs::path& base, const char* pszExt, const char* pszKind,
               const fs::path& keep = fs::path()) {
    for (const fs::path& path : FindCompanions(base, pszExt)) {
        if (path != keep) DeleteOld(path, pszKind);
    }
}

fs::path WithExt(const fs::path& base, const char* pszExt) {
    // Appending keeps dots in the name: "my.data" becomes "my.data.dbf" and not "my.dbf".
    fs::path path = base;
    path += pszExt;
    return path;
}

}  // namespace

KrString DocumentPathForTable(const char* pszDbfPath) {
    return KrGetFileDirWithDrive(pszDbfPath) + KrGetFilenameWithoutExt(pszDbfPath) + kDocumentExt;
}

KrString TablePathForDocument(const char* pszXmlPath) {
    KrString strName = KrGetFilenameWithoutExt(pszXmlPath) + KrGetFileExt(pszXmlPath);
    size_t stName = static_cast<size_t>(strName.GetLength());
    size_t stExt = sizeof(kDocumentExt) - 1;
    // The ending is compared without regard to case: "X.DBF.XML" gives "X" and then "X.dbf".
    if (stName > stExt && strcasecmp(strName.GetCharPtr() + stName - stExt, kDocumentExt) == 0) {
        strName = strName.Left(static_cast<int>(stName - stExt));
    } else {
        strName = KrGetFilenameWithoutLargeExt(pszXmlPath);
    }
    return KrGetFileDirWithDrive(pszXmlPath) + strName + ".dbf";
}

fs::path TemporaryTableBase(const fs::path& tableBase) {
    // For "dir/DATA" this gives "dir/.DATA~tabulon", and the extensions are appended later.
    std::string strName = ".";
    strName += tableBase.filename().string();
    strName += "~tabulon";
    return tableBase.parent_path() / strName;
}

void RemoveTableFiles(const fs::path& base) {
    std::error_code ec;
    // Removal errors are ignored; a file that cannot be removed stays.
    for (const char* pszExt : {".dbf", ".fpt"}) {
        for (const fs::path& path : FindCompanions(base, pszExt)) fs::remove(path, ec);
    }
}

DATA4* HoldTableForRebuild(CODE4& code, const fs::path& tableBase) {
    // Others hold a table briefly; one kept open this long belongs to a program that stays.
    constexpr unsigned long kWaitMs = 10000;
    // A table with no data file in any case has nothing to hold, and the rebuild creates it new.
    if (FindCompanions(tableBase, ".dbf").empty()) return nullptr;
    DATA4* pdata = d4openRebuild(&code, tableBase.c_str(), kWaitMs);
    if (pdata == nullptr) {
        KrThrow(KrString("the table is in use by another program: ") + tableBase.c_str() +
                ".dbf; the table was not changed");
    }
    // Leftovers are removed only once the table is held, so no other rebuild of it can still be
    // using them.
    KrpRemoveRebuildLeftovers(tableBase);
    return pdata;
}

void ReplaceTable(CODE4& code, DATA4* pheld, const fs::path& tempBase, const fs::path& tableBase) {
    if (code4replaceTable(&code, pheld, WithExt(tempBase, ".dbf").c_str(),
                          WithExt(tableBase, ".dbf").c_str()) != xbase::kSuccess) {
        KrThrow(KrString("could not replace ") + WithExt(tableBase, ".dbf").c_str());
    }
    // The engine kept the names the old files had; others of another case are stale copies.
    const fs::path dbf = FindCompanions(tableBase, ".dbf").front();
    // After a successful replacement the first data file found is kept and every other case
    // variant of ".dbf" is deleted.
    DeleteAll(tableBase, ".dbf", "DBF", dbf);
    const std::vector<fs::path> vecMemos = FindCompanions(tableBase, ".fpt");
    // When no memo file exists, the empty keep path leaves nothing to spare and nothing is found
    // to delete.
    DeleteAll(tableBase, ".fpt", "memo", vecMemos.empty() ? fs::path() : vecMemos.front());
}
