// The process-wide names of the open databases.
#include "KrpBaseRegistry.h"

KrpBaseRegistry& KrpBaseRegistry::Global() {
    // A function-local static is built at the first call, and C++ makes that construction
    // thread-safe.
    static KrpBaseRegistry registry;
    return registry;
}

bool KrpBaseRegistry::Add(const char* pszName, KrpBase* pbase) {
    const std::lock_guard lock(_mtx);
    // The list is created at the first Add. A new list is empty, so the duplicate check is only
    // needed on an existing list.
    if (_plist == nullptr) {
        _plist = std::make_unique<EntryList>(true, SortMode::AscendingAfterEqual);
    } else if (_plist->Find(pszName) != nullptr) {
        return false;
    }
    auto pentry = std::make_unique<Entry>();
    pentry->_key = pszName;
    pentry->_pbase = pbase;
    // The list takes ownership of the entry. release runs only after make_unique and the key
    // assignment have succeeded.
    _plist->Insert(pentry.release());
    return true;
}

void KrpBaseRegistry::Remove(const char* pszName, const KrpBase* pbase) {
    const std::lock_guard lock(_mtx);
    if (_plist == nullptr) return;
    const Entry* pentry = _plist->Find(pszName);
    // Only the object registered under the name can remove it, so a stale caller cannot drop a
    // name that another object now holds.
    if (pentry == nullptr || pentry->_pbase != pbase) return;
    _plist->Remove(pszName);
    // When the last name is removed the list is deleted, and the next Add builds a fresh one.
    if (_plist->GetCount() == 0) _plist.reset();
}

KrpBase* KrpBaseRegistry::Find(const char* pszName) {
    const std::lock_guard lock(_mtx);
    if (_plist == nullptr) return nullptr;
    const Entry* pentry = _plist->Find(pszName);
    return pentry != nullptr ? pentry->_pbase : nullptr;
}
