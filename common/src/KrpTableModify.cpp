// Changing records: appending (a free record first), writing the members, deleting.
#include <cstring>
#include <vector>

#include "KrpTableScope.h"
#include "kr/KrpTableBase.h"

bool KrpTableBase::Recall() {
    if (!Init() || _pbase->IsReadOnly()) return false;
    // Success is judged by the engine's error code, which must therefore start clean.
    error4set(_pbase->GetCode4(), 0);
    KrpTxnScope txn(_pbase);
    if (!SelectTag("__FREE") || d4top(_pdata) != xbase::kSuccess || d4eof(_pdata) != 0) {
        return false;
    }
    if (!WaitForLock(static_cast<unsigned long>(d4recNoLow(_pdata)))) return false;
    // Another process may have taken the record while this one waited for its lock; the lock
    // has read it afresh.
    if (d4deleted(_pdata) == 0) return false;
    d4recall(_pdata);
    d4blank(_pdata);
    return error4code(_pbase->GetCode4()) == 0;
}

bool KrpTableBase::Add(void* pRecord) {
    if (!Init() || _pbase->IsReadOnly()) return false;
    KrpErrorClearScope clearError(_pbase);
    KrpTxnScope txn(_pbase);
    if (!Recall()) {
        if (d4appendBlank(_pdata) != xbase::kSuccess) return false;
        _bLocked = true;
    }
    if (pRecord == nullptr) {
        // A new or recalled record: every field is this object's.
        _lReadRecNo = 0;
        StoreMembers();
    } else {
        // Locked first: taking the lock reads the record afresh unless it is marked changed.
        if (WaitForLock(static_cast<unsigned long>(d4recNoLow(_pdata)))) {
            std::memcpy(d4recordLow(_pdata), pRecord, d4recWidthLow(_pdata));
            d4changed(_pdata, 1);
        }
    }
    return true;
}

bool KrpTableBase::Add(KrpTableIterator& it) {
    if (!Init() || _pbase->IsReadOnly()) return false;
    KrpErrorClearScope clearError(_pbase);
    KrpTxnScope txn(_pbase);
    if (!Add(nullptr)) return false;
    it._lRecNo = d4recNoLow(_pdata);
    if (it._strTag.IsNotEmpty()) {
        const bool bSynced = SelectTag(it._strTag) && error4code(_pbase->GetCode4()) == 0 &&
                             d4tagSync(_pdata, d4tagSelected(_pdata)) == xbase::kSuccess;
        if (!bSynced) it._lRecNo = 0;
    }
    return true;
}

bool KrpTableBase::AddIfUnique(const char* pszTag, const char* pszKey) {
    if (!Init() || _pbase->IsReadOnly()) return false;
    return !Search(pszTag, pszKey, false) && Add(nullptr);
}

bool KrpTableBase::Write(KrpTableIterator& it) {
    if (!Init() || _pbase->IsReadOnly()) return false;
    KrpErrorClearScope clearError(_pbase);
    KrpTxnScope txn(_pbase);
    return GoToIterator(it) && Write();
}

bool KrpTableBase::Write() {
    if (!Init() || _pbase->IsReadOnly()) return false;
    KrpErrorClearScope clearError(_pbase);
    KrpTxnScope txn(_pbase);
    if (!HasCurrentRecord() || !WaitForLock(static_cast<unsigned long>(d4recNoLow(_pdata)))) {
        return false;
    }
    StoreMembers();
    return true;
}

bool KrpTableBase::Remove(KrpTableIterator& it) {
    if (!Init() || _pbase->IsReadOnly()) return false;
    KrpErrorClearScope clearError(_pbase);
    KrpTxnScope txn(_pbase);
    if (!GoToIterator(it) || !WaitForLock(static_cast<unsigned long>(it._lRecNo))) return false;
    d4delete(_pdata);
    return error4code(_pbase->GetCode4()) == 0;
}

bool KrpTableBase::Remove(const char* pszTag, const char* pszKey) {
    if (!Init() || _pbase->IsReadOnly()) return false;
    KrpErrorClearScope clearError(_pbase);
    KrpTxnScope txn(_pbase);
    if (!SelectTag(pszTag) || d4seek(_pdata, pszKey != nullptr ? pszKey : "") != xbase::kSuccess ||
        !WaitForLock(static_cast<unsigned long>(d4recNoLow(_pdata)))) {
        return false;
    }
    ReadMembers();
    d4delete(_pdata);
    return true;
}

bool KrpTableBase::RemoveAll() {
    if (!Init() || _pbase->IsReadOnly()) return false;
    KrpErrorClearScope clearError(_pbase);
    KrpTxnScope txn(_pbase);
    if (!WaitForLockAll()) return false;
    d4tagSelect(_pdata, nullptr);
    for (int nResult = d4top(_pdata); nResult == xbase::kSuccess && d4eof(_pdata) == 0;
         nResult = d4skip(_pdata, 1)) {
        d4delete(_pdata);
    }
    return error4code(_pbase->GetCode4()) == 0;
}

bool KrpTableBase::RemoveAll(const char* pszTag, const char* pszKey) {
    if (!Init() || _pbase->IsReadOnly()) return false;
    KrpErrorClearScope clearError(_pbase);
    KrpTxnScope txn(_pbase);
    if (!SelectTag(pszTag)) return false;
    // The records are collected before the first goes: a deleted record leaves every tag, and a
    // record that cannot be locked must not be found again and again.
    std::vector<long> vecRecNos;
    WalkEntries(pszKey, [&](long lRecNo) { vecRecNos.push_back(lRecNo); });
    bool bRemoved = false;
    for (long lRecNo : vecRecNos) {
        if (GoTo(lRecNo) && WaitForLock(static_cast<unsigned long>(lRecNo))) {
            d4delete(_pdata);
            bRemoved = true;
        }
    }
    return bRemoved;
}
