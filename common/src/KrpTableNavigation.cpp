// Positioning and reading: top, bottom, skip and search in a tag's order, and the current record
// to the members or a buffer.
#include <cstring>

#include "KrpTableScope.h"
#include "kr/KrpTableBase.h"

// Every positioning call ends here. On failure or end of file the iterator's record number becomes
// 0, which IsPositioned and the other callers treat as no position. Otherwise the iterator takes
// the current record number, and the members are read when this object reads members.
bool KrpTableBase::Land(KrpTableIterator& it, bool bFound) {
    if (!bFound || d4eof(_pdata) != 0) {
        it._lRecNo = 0;
        return false;
    }
    it._lRecNo = d4recNoLow(_pdata);
    ReadMembers();
    return true;
}

bool KrpTableBase::Top(KrpTableIterator& it, const char* pszTag, const char* pszKey) {
    if (!Init()) return false;
    KrpErrorClearScope clearError(_pbase);
    // A null tag keeps the iterator's earlier tag, so the walk restarts in the order used before;
    // the key is always taken.
    if (pszTag != nullptr) it._strTag = pszTag;
    it._strKey = pszKey;
    if (!SelectTag(it._strTag)) return Land(it, false);
    // With a key the walk starts at its first entry, and Skip keeps to that key.
    const int nResult = it._strKey.IsEmpty() ? d4top(_pdata) : d4seek(_pdata, it._strKey);
    return Land(it, nResult == xbase::kSuccess);
}

bool KrpTableBase::Bottom(KrpTableIterator& it, const char* pszTag) {
    if (!Init()) return false;
    KrpErrorClearScope clearError(_pbase);
    it._strTag = pszTag;
    it._strKey = "";
    if (!SelectTag(it._strTag)) return Land(it, false);
    return Land(it, d4bottom(_pdata) == xbase::kSuccess);
}

bool KrpTableBase::Skip(KrpTableIterator& it, long lCount) {
    if (!it.IsPositioned() || !HandleIsOpen()) return false;
    KrpErrorClearScope clearError(_pbase);
    if (!SelectTag(it._strTag)) return false;
    // The iterator's record is reached again in the tag's order before the skip; if it cannot be
    // reached, the iterator ends without a position.
    if (!GoTo(it._lRecNo)) return Land(it, false);
    if (it._strKey.IsEmpty()) return Land(it, d4skip(_pdata, lCount) == xbase::kSuccess);
    // A key restricts the walk to its records, which only d4seekNext knows how to follow forward.
    bool bFound = lCount > 0;
    for (long i = 0; i < lCount && bFound; ++i) {
        bFound = d4seekNext(_pdata, it._strKey) == xbase::kSuccess;
    }
    return Land(it, bFound);
}

bool KrpTableBase::Search(const char* pszTag, const char* pszKey, KrpTableIterator& it,
                          bool bPartial) {
    if (!Init()) return false;
    KrpErrorClearScope clearError(_pbase);
    if (!SelectTag(pszTag)) return false;
    const int nResult = d4seek(_pdata, pszKey != nullptr ? pszKey : "");
    // A partial search accepts landing on the next greater key as a match. Past the tag's end it
    // still positions the iterator but reports false.
    const bool bBeyond = nResult == xbase::kAfter || nResult == xbase::kEof;
    if (nResult != xbase::kSuccess && !(bPartial && bBeyond)) return false;
    // A position found by searching walks the whole tag afterwards, not only the key searched for.
    it._strKey = "";
    it._strTag = pszTag;
    if (nResult == xbase::kEof) {
        // Past the tag's end: the caller is left on its last entry, the closest one there is.
        Land(it, d4bottom(_pdata) == xbase::kSuccess);
        return false;
    }
    return Land(it, true);
}

bool KrpTableBase::Search(const char* pszTag, const char* pszKey, bool bPartial) {
    KrpTableIterator it;
    return Search(pszTag, pszKey, it, bPartial);
}

bool KrpTableBase::IsDeleted(KrpTableIterator& it) {
    if (!Init()) return false;
    KrpErrorClearScope clearError(_pbase);
    // An iterator without a position, or a record that cannot be reached, counts as deleted.
    return !it.IsPositioned() || !GoTo(it._lRecNo) || d4deleted(_pdata) != 0;
}

bool KrpTableBase::ReadRecord(char* pchBuffer, KrpTableIterator& it) {
    if (!Init()) return false;
    KrpErrorClearScope clearError(_pbase);
    if (!GoToIterator(it)) return false;
    // The buffer must hold the full record width, which GetRecordWidth gives.
    std::memcpy(pchBuffer, d4recordLow(_pdata), d4recWidthLow(_pdata));
    return true;
}

bool KrpTableBase::Read(KrpTableIterator& it) {
    if (!Init()) return false;
    KrpErrorClearScope clearError(_pbase);
    return GoToIterator(it) && Read();
}

bool KrpTableBase::Read() {
    if (!Init()) return false;
    KrpErrorClearScope clearError(_pbase);
    if (!HasCurrentRecord()) return false;
    LoadMembers();
    return true;
}

// Record number 0 or end of file means there is no current record to read or write.
bool KrpTableBase::HasCurrentRecord() { return d4recNoLow(_pdata) != 0 && d4eof(_pdata) == 0; }
