/*
 * Keeps string tables per module name in a map guarded by a mutex and looks texts up by id; a null
 * module name means the same as an empty one.
 */
#include "kr/KrLoadString.h"

#include <map>
#include <mutex>
#include <string>

namespace {

struct StringTables {
    std::mutex mtx;
    std::map<std::string, std::span<const KrStringResource>> mapTables;
};

StringTables& Tables() {
    static StringTables tables;
    return tables;
}

std::string ModuleKey(const char* pszModule) { return pszModule != nullptr ? pszModule : ""; }

}  // namespace

void KrRegisterStringTable(const char* pszModule, std::span<const KrStringResource> table) {
    StringTables& tables = Tables();
    const std::lock_guard lock(tables.mtx);
    // Registering a module again replaces its table. Only the span is stored, so its entries must
    // stay alive for as long as lookups use them.
    tables.mapTables[ModuleKey(pszModule)] = table;
}

KrString KrLoadStringEx(const char* pszModule, unsigned int uId) {
    StringTables& tables = Tables();
    const std::lock_guard lock(tables.mtx);
    const auto it = tables.mapTables.find(ModuleKey(pszModule));
    if (it == tables.mapTables.end()) return KrString();
    for (const KrStringResource& resource : it->second) {
        // The first entry with the id wins; an unknown module or id gives an empty KrString.
        if (resource.uId == uId) return KrString(resource.pszText);
    }
    return KrString();
}
