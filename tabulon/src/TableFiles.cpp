// The new table is renamed over the old data file, so that the table of that name is never
// missing; index and memo files that would not match it are removed first.
#include "TableFiles.h"

#include <strings.h>

#include <cstring>
#include <string>
#include <system_error>
#include <vector>

#include "kr/KrPathPieces.h"
#include "kr/KrThrow.h"

namespace fs = std::filesystem;

namespace {

constexpr char kDocumentExt[] = ".dbf.xml";

// The files base + ext in any case of ext.
std::vector<fs::path> FindCompanions(const fs::path& base, const char* pszExt) {
    std::vector<fs::path> vecFound;
    fs::path dir = base.parent_path().empty() ? fs::path(".") : base.parent_path();
    std::string strStem = base.filename().string();
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string strName = it->path().filename().string();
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

void MoveInPlace(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec) {
        KrThrow(KrString("could not rename ") + from.c_str() + " to " + to.c_str() + ": " +
                ec.message().c_str());
    }
}

fs::path WithExt(const fs::path& base, const char* pszExt) {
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
    if (stName > stExt && strcasecmp(strName.GetCharPtr() + stName - stExt, kDocumentExt) == 0) {
        strName = strName.Left(static_cast<int>(stName - stExt));
    } else {
        strName = KrGetFilenameWithoutLargeExt(pszXmlPath);
    }
    return KrGetFileDirWithDrive(pszXmlPath) + strName + ".dbf";
}

fs::path TemporaryTableBase(const fs::path& tableBase) {
    std::string strName = ".";
    strName += tableBase.filename().string();
    strName += "~tabulon";
    return tableBase.parent_path() / strName;
}

void RemoveTableFiles(const fs::path& base) {
    std::error_code ec;
    for (const char* pszExt : {".dbf", ".fpt"}) {
        for (const fs::path& path : FindCompanions(base, pszExt)) fs::remove(path, ec);
    }
}

void ReplaceTable(const fs::path& tempBase, const fs::path& tableBase) {
    fs::path newDbf = WithExt(tableBase, ".dbf");
    fs::path newFpt = WithExt(tableBase, ".fpt");
    DeleteAll(tableBase, ".cdx", "index");
    DeleteAll(tableBase, ".mdx", "index");
    DeleteAll(tableBase, ".dbt", "memo");
    std::error_code ec;
    bool bNewMemo = fs::exists(WithExt(tempBase, ".fpt"), ec);
    // Without a new memo file the old one goes now; with one it is replaced by the rename.
    DeleteAll(tableBase, ".fpt", "memo", bNewMemo ? newFpt : fs::path());
    MoveInPlace(WithExt(tempBase, ".dbf"), newDbf);
    if (bNewMemo) MoveInPlace(WithExt(tempBase, ".fpt"), newFpt);
    DeleteAll(tableBase, ".dbf", "DBF", newDbf);
    DeleteAll(tableBase, ".fpt", "memo", newFpt);
}
