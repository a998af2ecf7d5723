// Counting records: the live ones, and the entries of a tag or of one key in it.
#include "KrpTableScope.h"
#include "kr/KrpTableBase.h"

// With a key, visits each entry of that key through d4seek and then d4seekNext while each
// succeeds. Without one, visits every entry of the selected tag, or of record order, from the top
// to the end. Each record number goes to visit, and the count of visits is returned; the table is
// left where the walk stopped.
long KrpTableBase::WalkEntries(const char* pszKey, const std::function<void(long)>& visit) {
    long cEntries = 0;
    if (pszKey != nullptr && pszKey[0] != '\0') {
        for (int nResult = d4seek(_pdata, pszKey); nResult == xbase::kSuccess;
             nResult = d4seekNext(_pdata, pszKey)) {
            visit(d4recNoLow(_pdata));
            ++cEntries;
        }
        return cEntries;
    }
    for (int nResult = d4top(_pdata); nResult == xbase::kSuccess && d4eof(_pdata) == 0;
         nResult = d4skip(_pdata, 1)) {
        visit(d4recNoLow(_pdata));
        ++cEntries;
    }
    return cEntries;
}

long KrpTableBase::GetCount() {
    if (!Init()) return 0;
    KrpErrorClearScope clearError(_pbase);
    const long cRecords = d4recCountDo2(_pdata);
    // The __FREE tag holds the deleted records, so the live ones are all records less its entries:
    // 10 records with 3 in the tag give 7. An empty table or a missing tag gives 0.
    if (cRecords <= 0 || !SelectTag("__FREE")) return 0;
    return cRecords - WalkEntries(nullptr, [](long) {});
}

long KrpTableBase::GetCount(const char* pszTag, const char* pszKey) {
    if (!Init()) return 0;
    KrpErrorClearScope clearError(_pbase);
    if (!SelectTag(pszTag)) return 0;
    const bool bNoKey = pszKey == nullptr || pszKey[0] == '\0';
    // With neither tag nor key, the engine's record count stands without a walk.
    if (bNoKey && d4tagSelected(_pdata) == nullptr) {
        const long cRecords = d4recCountDo2(_pdata);
        return cRecords > 0 ? cRecords : 0;
    }
    return WalkEntries(pszKey, [](long) {});
}
