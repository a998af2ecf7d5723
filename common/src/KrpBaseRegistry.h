// The process-wide names of the open databases.
#pragma once

#include <memory>
#include <mutex>

#include "kr/HybridList.h"
#include "kr/KrString.h"

class KrpBase;

// Maps each open KrpBase's name to the object. The list exists only while it holds a name: the
// first Add creates it and the Remove of the last name deletes it. One mutex guards it.
class KrpBaseRegistry {
public:
    // The one registry. KrpBase's constructor asks for it, so that it is built before, and so
    // destroyed after, every database with static storage.
    static KrpBaseRegistry& Global();

    // Enters pszName -> pbase; false, leaving the registry as it was, when the name is taken.
    bool Add(const char* pszName, KrpBase* pbase);
    // Removes pszName when pbase is the object registered under it.
    void Remove(const char* pszName, const KrpBase* pbase);
    // The object registered under pszName; null when there is none.
    KrpBase* Find(const char* pszName);

private:
    struct Entry : HybridListElement<KrString> {
        KrpBase* _pbase = nullptr;
    };
    using EntryList = HybridList<KrString, Entry>;

    std::mutex _mtx;
    std::unique_ptr<EntryList> _plist;  // owns its entries
};
