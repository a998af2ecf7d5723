// The database context of the DBF table layer.
#include "kr/KrpBase.h"

#include <memory>

#include "KrpBaseRegistry.h"
#include "kr/KrAssert.h"
#include "kr/KrpDatabaseError.h"

KrpBase::KrpBase() {
    // Built before this object, the registry outlives it even when this one has static storage.
    KrpBaseRegistry::Global();
    InitContext();
}

KrpBase::~KrpBase() {
    Close();
    // A database that was never opened still holds the context its constructor set up.
    if (_code4.context != nullptr) code4initUndo(&_code4);
}

bool KrpBase::InitContext() {
    if (_code4.context != nullptr) return true;
    return code4initLow(&_code4, nullptr, xbase::kApiVersion, sizeof(CODE4)) == xbase::kSuccess;
}

bool KrpBase::Open(const char* pszName, const char* pszDirectory, bool bObjectStore,
                   bool bReadOnly) {
    if (_bOpen || bObjectStore || !InitContext()) return false;
    if (!KrpBaseRegistry::Global().Add(pszName != nullptr ? pszName : "", this)) return false;
    _bOpen = true;
    _strName = pszName;
    // The directory keeps its case: file names are case-sensitive here.
    _strDirectory = pszDirectory;
    _strDirectory.AppendBackslashIfNotThere();
    _bReadOnly = bReadOnly;
    _code4.readOnly = bReadOnly ? 1 : 0;
    code4unlockAutoSetDo(&_code4, 1);
    setError4hook(DatabaseErrorHook);
    return true;
}

void KrpBase::Close() {
    if (!_bOpen) return;
    KrpBaseRegistry::Global().Remove(_strName, this);
    for (OpenTable* ptable = _listTables.GetHead(); ptable != nullptr;
         ptable = _listTables.GetNext(ptable)) {
        d4freeBlocks(ptable->_pdata);
        d4close(ptable->_pdata);
    }
    _listTables.Clear();
    _listHopeless.Clear();
    code4close(&_code4);
    code4initUndo(&_code4);
    _bOpen = false;
}

KrpBase* KrpBase::Find(const char* pszName) {
    return KrpBaseRegistry::Global().Find(pszName != nullptr ? pszName : "");
}

void KrpBase::BeginTxn() { ++_ulTxnCount; }

void KrpBase::EndTxn() {
    // A surplus EndTxn must not wrap the count, or no later EndTxn would ever release the locks.
    if (!KR_ASSERT_AT(_ulTxnCount > 0, "krpbase", 1371)) return;
    if (--_ulTxnCount == 0) code4unlock(&_code4);
}

DATA4* KrpBase::FindTable(const char* pszPath) const {
    const OpenTable* ptable = _listTables.Find(pszPath);
    return ptable != nullptr ? ptable->_pdata : nullptr;
}

bool KrpBase::EnterTable(const char* pszPath, DATA4* pdata) {
    if (_listTables.Find(pszPath) != nullptr) return false;
    auto ptable = std::make_unique<OpenTable>();
    ptable->_key = pszPath;
    ptable->_pdata = pdata;
    _listTables.Insert(ptable.release());
    return true;
}

bool KrpBase::CloseTable(const char* pszPath) {
    const OpenTable* ptable = _listTables.Find(pszPath);
    if (ptable == nullptr) return false;
    d4freeBlocks(ptable->_pdata);
    d4close(ptable->_pdata);
    _listTables.Remove(pszPath);
    return true;
}

void KrpBase::AddHopeless(const char* pszPath) {
    if (IsHopeless(pszPath)) return;
    auto ppath = std::make_unique<HybridListElement<KrString>>();
    ppath->_key = pszPath;
    _listHopeless.Insert(ppath.release());
}

bool KrpBase::IsHopeless(const char* pszPath) const {
    return _listHopeless.Find(pszPath) != nullptr;
}
