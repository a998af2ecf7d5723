// Rebuilding a table whose fields differ from its class's definition.
//
// The new table is built completely under the name "__DBTEMP" beside the old one and then takes
// the old files' places by renaming over them, so that the table never goes missing: a crash
// leaves either the old table or the new one, and at worst a stale "__DBTEMP", which the next
// rebuild removes first. The old index goes before the data file is replaced, because an index
// left beside the rebuilt records would list the old record numbers; a table without its index
// gets a new one from Init.
#include <strings.h>

#include <filesystem>
#include <system_error>
#include <vector>

#include "kr/KrpTableBase.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTempName = "__DBTEMP";

// The files stem + ext in dir, whatever the case of the extension (the engine finds them so).
std::vector<fs::path> FilesOf(const fs::path& dir, const std::string& strStem, const char* pszExt) {
    std::vector<fs::path> vecFound;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.stem() == strStem && strcasecmp(path.extension().c_str(), pszExt) == 0) {
            vecFound.push_back(path);
        }
    }
    return vecFound;
}

bool RemoveFiles(const std::vector<fs::path>& vecFiles) {
    bool bOk = true;
    for (const fs::path& path : vecFiles) {
        std::error_code ec;
        bOk = fs::remove(path, ec) && bOk;
    }
    return bOk;
}

bool RemoveTableFiles(const fs::path& dir, const std::string& strStem) {
    bool bOk = true;
    for (const char* pszExt : {".dbf", ".fpt", ".cdx"}) {
        bOk = RemoveFiles(FilesOf(dir, strStem, pszExt)) && bOk;
    }
    return bOk;
}

bool RenameOver(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::rename(from, to, ec);
    return !ec;
}

// Copies the live records of pold into pnew in record order, field by field as vecOldField maps
// them.
bool CopyLiveRecords(DATA4* pold, DATA4* pnew, const std::vector<int>& vecOldField) {
    d4tagSelect(pold, nullptr);
    int nResult = d4top(pold);
    for (; nResult == xbase::kSuccess && d4eof(pold) == 0; nResult = d4skip(pold, 1)) {
        if (d4deleted(pold) != 0) continue;
        if (d4appendBlank(pnew) != xbase::kSuccess) return false;
        for (size_t i = 0; i < vecOldField.size(); ++i) {
            if (vecOldField[i] < 0) continue;
            FIELD4* pto = d4fieldJ(pnew, static_cast<short>(i + 1));
            FIELD4* pfrom = d4fieldJ(pold, static_cast<short>(vecOldField[i] + 1));
            if (f4type(pfrom) == 'M') {
                f4memoAssignN(pto, f4memoPtr(pfrom), f4memoLen(pfrom));
            } else {
                f4assignField(pto, pfrom);
            }
        }
    }
    // The end of the table, not a failed read, must have ended the walk.
    return nResult == xbase::kSuccess || nResult == xbase::kEof;
}

}  // namespace

bool KrpTableBase::DefinitionDiffers(Field4info& fields, std::vector<int>& vecOldField) {
    bool bDiffers = d4numFields(_pdata) != fields.numFields();
    vecOldField.assign(static_cast<size_t>(fields.numFields()), -1);
    for (int i = 0; i < fields.numFields(); ++i) {
        const FIELD4INFO& defined = fields[i];
        const int nOld = d4fieldNumber(_pdata, defined.name);
        if (nOld <= 0) {
            bDiffers = true;
            continue;
        }
        vecOldField[static_cast<size_t>(i)] = nOld - 1;
        const FIELD4* pfield = d4fieldJ(_pdata, static_cast<short>(nOld));
        if (f4type(pfield) != defined.type || f4len(pfield) != defined.len ||
            f4decimals(pfield) != defined.dec) {
            bDiffers = true;
        }
    }
    return bDiffers;
}

KrpTableBase::Adjusted KrpTableBase::AdjustDbStruct(Field4info& fields) {
    std::vector<int> vecOldField;
    if (!DefinitionDiffers(fields, vecOldField)) return Adjusted::Unchanged;

    CODE4* pcode4 = _pbase->GetCode4();
    const fs::path pathOld = d4fileName(_pdata);
    const fs::path dir = pathOld.parent_path();
    const std::string strStem = pathOld.stem().string();
    // A "__DBTEMP" left by an interrupted rebuild would make the create below fail for good.
    RemoveTableFiles(dir, kTempName);

    // Nobody else knows the new table: exclusive use keeps its appends in memory until the flush.
    const int nAccessMode = pcode4->accessMode;
    pcode4->accessMode = xbase::kAccessExclusive;
    const fs::path pathTemp = dir / (kTempName + pathOld.extension().string());
    DATA4* pnew = d4create(pcode4, pathTemp.c_str(), fields.fields(), nullptr);
    pcode4->accessMode = nAccessMode;

    bool bBuilt = pnew != nullptr && CopyLiveRecords(_pdata, pnew, vecOldField) &&
                  d4flush(pnew) == xbase::kSuccess;
    if (pnew != nullptr) bBuilt = d4close(pnew) == xbase::kSuccess && bBuilt;
    d4close(_pdata);
    _pdata = nullptr;
    if (!bBuilt) {
        RemoveTableFiles(dir, kTempName);
        return Adjusted::Failed;
    }

    const std::vector<fs::path> vecOldMemo = FilesOf(dir, strStem, ".fpt");
    const std::vector<fs::path> vecNewMemo = FilesOf(dir, kTempName, ".fpt");
    if (!RemoveFiles(FilesOf(dir, strStem, ".cdx"))) {
        error4set(pcode4, xbase::kErrRemoving);
        return Adjusted::Failed;
    }
    if (!RenameOver(pathTemp, pathOld)) {
        error4set(pcode4, xbase::kErrRenaming);
        return Adjusted::Failed;
    }
    if (!vecNewMemo.empty()) {
        const fs::path pathMemo =
            vecOldMemo.empty() ? dir / (strStem + ".fpt") : vecOldMemo.front();
        if (!RenameOver(vecNewMemo.front(), pathMemo)) {
            error4set(pcode4, xbase::kErrRenaming);
            return Adjusted::Failed;
        }
    } else {
        // The new table has no memo field: its header no longer refers to the old memo file.
        RemoveFiles(vecOldMemo);
    }
    return Adjusted::Rebuilt;
}
