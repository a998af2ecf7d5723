// Rebuilding a table whose fields differ from its class's definition.
//
// The rebuild holds the table alone from start to end: it waits (within the lock time-out) for
// other processes to close it, and their opens wait until it is done, so that nobody writes into
// files that are about to be replaced. The new table is built completely under a name of this
// rebuild's own beside the old one (what killed rebuilds of the table left beside it goes once
// the table is held); the engine then puts it in the old one's place so that a crash leaves
// either table (an open finishes an interrupted replacement). The old index goes with the old
// records; a table without its index gets a new one from Init.
#include <strings.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "kr/KrpRebuildLeftovers.h"
#include "kr/KrpTableBase.h"

namespace fs = std::filesystem;

namespace {

// A name of this rebuild's own: two rebuilds in one directory never meet in their new files.
fs::path TemporaryBase(const fs::path& dir, const std::string& strStem) {
    static unsigned s_uRebuilds = 0;
    return dir / (".__DBTEMP~" + strStem + "~" + std::to_string(getpid()) + "-" +
                  std::to_string(++s_uRebuilds));
}

// Removes the files of the table at base, whatever the case of their extensions.
void RemoveTemporary(const fs::path& base) {
    const fs::path dir = base.parent_path();
    const std::string strStem = base.filename().string();
    std::vector<fs::path> vecFound;
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.stem() != strStem) continue;
        for (const char* pszExt : {".dbf", ".fpt", ".cdx"}) {
            if (strcasecmp(path.extension().c_str(), pszExt) == 0) vecFound.push_back(path);
        }
    }
    for (const fs::path& path : vecFound) fs::remove(path, ec);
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
    d4close(_pdata);
    _pdata = nullptr;
    // Alone with the table; another process may have rebuilt it meanwhile.
    DATA4* pold = d4openRebuild(pcode4, (dir / strStem).c_str(), _ulLockTimeoutMs);
    if (pold == nullptr) return Adjusted::Failed;
    KrpRemoveRebuildLeftovers(dir / strStem);
    _pdata = pold;
    const bool bDiffers = DefinitionDiffers(fields, vecOldField);
    _pdata = nullptr;
    if (!bDiffers) {
        d4close(pold);
        return Adjusted::Rebuilt;
    }

    // Nobody else knows the new table: exclusive use keeps its appends in memory until the flush.
    const fs::path baseTemp = TemporaryBase(dir, strStem);
    // The one name all rebuilds used before: what an interrupted one left there is of no use.
    RemoveTemporary(dir / "__DBTEMP");
    const int nAccessMode = pcode4->accessMode;
    pcode4->accessMode = xbase::kAccessExclusive;
    fs::path pathTemp = baseTemp;
    pathTemp += pathOld.extension();
    DATA4* pnew = d4create(pcode4, pathTemp.c_str(), fields.fields(), nullptr);
    pcode4->accessMode = nAccessMode;

    bool bBuilt = pnew != nullptr && CopyLiveRecords(pold, pnew, vecOldField) &&
                  d4flush(pnew) == xbase::kSuccess;
    if (pnew != nullptr) bBuilt = d4close(pnew) == xbase::kSuccess && bBuilt;
    if (!bBuilt) {
        d4close(pold);
        RemoveTemporary(baseTemp);
        return Adjusted::Failed;
    }
    // The old table is held until the new one has taken its place.
    if (code4replaceTable(pcode4, pold, pathTemp.c_str(), (dir / strStem).c_str()) !=
        xbase::kSuccess) {
        return Adjusted::Failed;
    }
    return Adjusted::Rebuilt;
}
