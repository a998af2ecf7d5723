/*
 * Splits a source path into a directory and a table name, opens the archive base once per holder,
 * and walks an archive table through ArchiveCursor. The cursor opens the table and opens or
 * creates its index. It then reads either in the default tag's order or, when that tag is one of
 * the archive's own, in plain record order, where it skips deleted records itself. Its destructor
 * closes the index, then the table, and clears the error state.
 */
#include "ArchiveSource.h"

#include <cctype>
#include <filesystem>

#include "ArchiveLayout.h"

namespace {

// The last four characters of the name are dropped whatever they are, so "/data/PLANT.DBF" gives
// directory "/data/" and table "PLANT".
constexpr size_t kExtensionLength = 4;
constexpr const char* kArchiveBaseName = "DOARCH";

}  // namespace

bool SplitArchivePath(const std::string& strSource, ArchivePath& path) {
    const size_t stSlash = strSource.rfind('/');
    const size_t stNameStart = stSlash == std::string::npos ? 0 : stSlash + 1;
    path.strDirectory = strSource.substr(0, stNameStart);
    const size_t stNameLength = strSource.size() - stNameStart;
    // A name of four characters or fewer leaves no table name; a path with no slash gets an empty
    // directory.
    if (stNameLength <= kExtensionLength) {
        path.strTable.clear();
        return false;
    }
    path.strTable = strSource.substr(stNameStart, stNameLength - kExtensionLength);
    return true;
}

KrpBase* ArchiveBaseHolder::OpenArchiveBase(const std::string& strDirectory) {
    // The first base opened is returned from then on, whatever directory is asked for; a failed
    // open keeps nothing, so the next call tries again.
    if (_pBase) return _pBase.get();
    auto pBase = std::make_unique<KrpBase>();
    if (!pBase->Open(kArchiveBaseName, strDirectory.c_str(), false, false)) return nullptr;
    _pBase = std::move(pBase);
    return _pBase.get();
}

bool IsArchiveTimeTag(TAG4* pTag) {
    if (pTag == nullptr) return false;
    // Blanks are dropped and letters upper-cased, so an expression written "time + pointid"
    // matches TIME+POINTID.
    const auto normal = [](const char* pszText) {
        std::string strText;
        for (const char* pch = pszText; *pch != '\0'; ++pch) {
            if (*pch != ' ')
                strText += static_cast<char>(std::toupper(static_cast<unsigned char>(*pch)));
        }
        return strText;
    };
    if (normal(t4filter(pTag)) != normal(archive::kTagFilter)) return false;
    for (const archive::TagLayout& tag : archive::kTags) {
        if (normal(t4alias(pTag)) == tag.pszName && normal(t4expr(pTag)) == tag.pszExpression) {
            return true;
        }
    }
    return false;
}

ArchiveCursor::ArchiveCursor(CODE4* pCode4, const ArchivePath& path, bool bAllowRecordOrder)
    : _pCode4(pCode4) {
    // The index is opened or created right after the table, so the table must not open it itself;
    // a missing file is an ordinary outcome here, not an error report.
    _pCode4->autoOpen = 0;
    _pCode4->errOpen = 0;
    // Write access is kept because the index may have to be created below.
    _pCode4->readOnly = 0;
    const std::string strTablePath = path.strDirectory + path.strTable;
    _pData = d4open(_pCode4, strTablePath.c_str());
    if (_pData == nullptr) {
        error4set(_pCode4, 0);
        return;
    }
    OpenOrCreateIndex(strTablePath);
    TAG4* pDefault = d4tagDefault(_pData);
    // Record order needs a default tag that is one of the archive's own tags with the deleted
    // filter. That tag is then left unselected, and SkipDeleted does its filtering.
    _bRecordOrder = bAllowRecordOrder && IsArchiveTimeTag(pDefault);
    d4tagSelect(_pData, _bRecordOrder ? nullptr : pDefault);
    _bPositioned = d4top(_pData) == 0;
    SkipDeleted();
}

void ArchiveCursor::Next() {
    _bPositioned = d4skip(_pData, 1) == 0;
    SkipDeleted();
}

void ArchiveCursor::SkipDeleted() {
    if (!_bRecordOrder) return;
    while (_bPositioned && d4eof(_pData) == 0 && d4deleted(_pData) != 0) {
        _bPositioned = d4skip(_pData, 1) == 0;
    }
}

void ArchiveCursor::OpenOrCreateIndex(const std::string& strTablePath) {
    _pIndex = i4open(_pData, strTablePath.c_str());
    if (_pIndex != nullptr) return;
    error4set(_pCode4, 0);
    std::error_code ec;
    // Both spellings of the extension are checked, and an error from exists counts as the file
    // being absent.
    const bool bIndexExists = std::filesystem::exists(strTablePath + ".cdx", ec) ||
                              std::filesystem::exists(strTablePath + ".CDX", ec);
    // An index file that is there but cannot be opened is never replaced; the pass then reads
    // the table in record order.
    if (bIndexExists) return;
    // The single TIME tag matches the TIME entry of kTags and its filter, so IsArchiveTimeTag
    // accepts it; the null entry ends the list.
    const TAG4INFO aTags[] = {
        {archive::kTimeField, archive::kTimeField, archive::kTagFilter, 0, 0},
        {nullptr, nullptr, nullptr, 0, 0},
    };
    _pIndex = i4create(_pData, strTablePath.c_str(), aTags);
    if (_pIndex == nullptr) error4set(_pCode4, 0);
}

ArchiveCursor::~ArchiveCursor() {
    if (_pIndex != nullptr) i4close(_pIndex);
    if (_pData != nullptr) d4close(_pData);
    error4set(_pCode4, 0);
}
