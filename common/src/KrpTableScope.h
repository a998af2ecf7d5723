// Scopes of the table layer's operations: the lock nesting of the database and the clearing of
// the engine's error code when an operation ends.
#pragma once

#include "kr/KrpBase.h"

// BeginTxn for the scope; the EndTxn that closes the outermost scope writes pending changes and
// releases the locks.
class KrpTxnScope {
public:
    explicit KrpTxnScope(KrpBase* pbase) : _pbase(pbase) { _pbase->BeginTxn(); }
    ~KrpTxnScope() { _pbase->EndTxn(); }
    KrpTxnScope(const KrpTxnScope&) = delete;
    KrpTxnScope& operator=(const KrpTxnScope&) = delete;

private:
    KrpBase* _pbase;
};

// An engine error code must not outlive the operation that caused it: the next operation would
// take it for its own.
class KrpErrorClearScope {
public:
    explicit KrpErrorClearScope(KrpBase* pbase) : _pcode4(pbase->GetCode4()) {}
    ~KrpErrorClearScope() { error4set(_pcode4, 0); }
    KrpErrorClearScope(const KrpErrorClearScope&) = delete;
    KrpErrorClearScope& operator=(const KrpErrorClearScope&) = delete;

private:
    CODE4* _pcode4;
};
