// The table object: construction and the helpers its operations share.
#include "kr/KrpTableBase.h"

#include <cstring>
#include <string_view>

KrpTableBase::KrpTableBase(KrpBase* pbase, bool bReadMembers, bool bCreateOrAdjust,
                           unsigned long ulLockTimeoutMs)
    : _pbase(pbase),
      _bReadMembers(bReadMembers),
      _bCreateOrAdjust(bCreateOrAdjust),
      _ulLockTimeoutMs(ulLockTimeoutMs) {}

// The handle belongs to the database's open-table map, which closes it.
KrpTableBase::~KrpTableBase() = default;

void KrpTableBase::Exchange(KrpTableInfo* /*pinfo*/) {}

void KrpTableBase::RunExchange(KrpTableMode mode) {
    KrpTableInfo info(_pbase->GetCode4(), &_pdata, mode);
    Exchange(&info);
}

void KrpTableBase::ReadMembers() {
    if (_bReadMembers) LoadMembers();
}

void KrpTableBase::LoadMembers() {
    RunExchange(KrpTableMode::Read);
    const char* pchRecord = d4recordLow(_pdata);
    _vecReadRecord.assign(pchRecord, pchRecord + d4recWidthLow(_pdata));
    _lReadRecNo = d4recNoLow(_pdata);
}

void KrpTableBase::StoreMembers() {
    char* pchRecord = d4recordLow(_pdata);
    const size_t stWidth = d4recWidthLow(_pdata);
    const long lRecNo = d4recNoLow(_pdata);
    if (_lReadRecNo != lRecNo || _vecReadRecord.size() != stWidth) {
        RunExchange(KrpTableMode::Write);
    } else {
        const std::vector<char> vecStored(pchRecord, pchRecord + stWidth);
        // The members applied to the record as it was read show which fields they change.
        std::memcpy(pchRecord, _vecReadRecord.data(), stWidth);
        RunExchange(KrpTableMode::Write);
        const std::vector<char> vecMine(pchRecord, pchRecord + stWidth);
        std::memcpy(pchRecord, vecStored.data(), stWidth);
        for (short j = 1; j <= d4numFields(_pdata); ++j) {
            FIELD4* pfield = d4fieldJ(_pdata, j);
            const size_t stOffset = static_cast<size_t>(f4ptr(pfield) - pchRecord);
            const size_t stLength = f4len(pfield);
            if (std::memcmp(&vecMine[stOffset], &_vecReadRecord[stOffset], stLength) != 0) {
                std::memcpy(pchRecord + stOffset, &vecMine[stOffset], stLength);
            }
        }
        d4changed(_pdata, 1);
    }
    // The members now stand for the record as written.
    _vecReadRecord.assign(pchRecord, pchRecord + stWidth);
    _lReadRecNo = lRecNo;
}

bool KrpTableBase::SelectTag(const char* pszTag) {
    if (pszTag == nullptr || pszTag[0] == '\0') {
        d4tagSelect(_pdata, nullptr);
        return true;
    }
    TAG4* ptag = d4tag(_pdata, pszTag);
    if (ptag == nullptr) return false;
    // Selecting anew would make the engine forget where the current record stands in the tag.
    if (d4tagSelected(_pdata) != ptag) d4tagSelect(_pdata, ptag);
    return true;
}

bool KrpTableBase::GoTo(long lRecNo) { return d4goLow2(_pdata, lRecNo, 1, 0) == xbase::kSuccess; }

bool KrpTableBase::GoToIterator(KrpTableIterator& it) {
    return it.IsPositioned() && SelectTag(it._strTag) && GoTo(it._lRecNo);
}

unsigned int KrpTableBase::GetRecordWidth() { return Init() ? d4recWidthLow(_pdata) : 0; }

char* KrpTableBase::GetRecordBuffer() { return Init() ? d4recordLow(_pdata) : nullptr; }

void KrpTableBase::Reset() { RunExchange(KrpTableMode::Reset); }

void KrpTableBase::Flush() {
    if (HandleIsOpen()) d4flush(_pdata);
}

bool KrpTableBase::HandleIsOpen() {
    // Another object of this table may have closed the shared handle since this one took it.
    if (_pdata != nullptr && _pbase->FindTable(_strPath) != _pdata) {
        _pdata = nullptr;
        _bLocked = false;
    }
    return _pdata != nullptr;
}

bool KrpTableBase::Close(KrString strName) {
    if (!HandleIsOpen()) return false;
    // Only this table's own entry may go: closing the handle under another name would leave a
    // closed handle in the map for the next object of this table.
    if (strName.IsNotEmpty() && std::string_view(strName) != std::string_view(_strName)) {
        return false;
    }
    const bool bClosed = _pbase->CloseTable(_strPath);
    _pdata = nullptr;
    _bLocked = false;
    return bClosed;
}
