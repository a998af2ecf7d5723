// A table used as a ring of at most so many records, in which a tag's key is unique: a record
// with a key already present overwrites that record, and a full ring overwrites its first record
// in the tag's order.
#include <cstring>
#include <vector>

#include "KrpTableScope.h"
#include "kr/KrDebugOutput.h"
#include "kr/KrpTableBase.h"

bool KrpTableBase::AddToRingBuffer(const char* pszTag, long lMaxRecords, KrpTableIterator& it,
                                   void* pRecord) {
    if (!Init() || _pbase->IsReadOnly()) return false;
    KrpErrorClearScope clearError(_pbase);
    KrpTxnScope txn(_pbase);
    bool bAppended = false;
    if (d4recCountDo2(_pdata) < lMaxRecords) {
        const int nResult = d4appendBlank(_pdata);
        if (nResult != xbase::kSuccess) {
            _ErrorOutputToWnd(KrString("appendBlank failed: ") + _strName +
                              KrString(" Result=%d", nResult));
            return false;
        }
        _bLocked = true;
        bAppended = true;
    } else if (!Recall()) {
        if (!SelectTag(pszTag) || d4top(_pdata) != xbase::kSuccess || d4eof(_pdata) != 0 ||
            !WaitForLock(static_cast<unsigned long>(d4recNoLow(_pdata)))) {
            return false;
        }
    }
    it._lRecNo = 0;
    it._strTag = pszTag;

    // The record is filled without being marked: whether it lands here or on the record that
    // already holds its key is only known after the seek below, which leaves this position.
    const long lRecNo = d4recNoLow(_pdata);
    char* pchRecord = d4recordLow(_pdata);
    const unsigned int uWidth = d4recWidthLow(_pdata);
    if (pRecord != nullptr) {
        std::memcpy(pchRecord, pRecord, uWidth);
    } else if (WaitForLock(static_cast<unsigned long>(lRecNo))) {
        RunExchange(KrpTableMode::Write);
        d4changed(_pdata, 0);
    }
    const std::vector<char> vecKept(pchRecord, pchRecord + uWidth);
    if (!SelectTag(pszTag)) return false;
    KrString strKey;
    if (EXPR4* pexpr = expr4parseLow(_pdata, t4expr(d4tagSelected(_pdata)), nullptr)) {
        strKey = expr4str(pexpr);
        u4freeDefault(pexpr);
    }

    if (d4seek(_pdata, strKey) != xbase::kSuccess) {
        StoreKept(vecKept, lRecNo);
        it._lRecNo = lRecNo;
    } else {
        const long lMatch = d4recNoLow(_pdata);
        StoreKept(vecKept, lMatch);
        it._lRecNo = lMatch;
        // The record appended for this call is not needed: it joins the free list.
        if (bAppended && GoTo(lRecNo) && WaitForLock(static_cast<unsigned long>(lRecNo))) {
            d4delete(_pdata);
        }
    }
    Unlock();
    return true;
}

bool KrpTableBase::AddToRingBuffer(const char* pszTag, long lMaxRecords, void* pRecord) {
    KrpTableIterator it;
    return AddToRingBuffer(pszTag, lMaxRecords, it, pRecord);
}

void KrpTableBase::StoreKept(const std::vector<char>& vecKept, long lRecNo) {
    // Locked first: taking the lock reads the record afresh unless it is marked changed.
    if (!GoTo(lRecNo) || !WaitForLock(static_cast<unsigned long>(lRecNo))) return;
    std::memcpy(d4recordLow(_pdata), vecKept.data(), vecKept.size());
    d4changed(_pdata, 1);
}
