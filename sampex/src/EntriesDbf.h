// An archive table of TESSERA's archive writer as a table class: one record per change of a
// measuring point (which point, when, which value, which status).
#pragma once

#include "kr/KrString.h"
#include "kr/KrpTableBase.h"

// Fields in file order: POINTID C(22), TIME C(14) "YYYYMMDDhhmmss", VAL N(12,4), STS N(11). Tags
// PTIDTIME, TIMEPTID and TIME. The class never creates or restructures the file; record locks
// wait up to 10 s. The table name (the file's base name) is set after construction, before the
// first operation.
class EntriesDbf : public KrpTableBase {
public:
    explicit EntriesDbf(KrpBase* pBase);

    void SetTableName(const char* pszName) { _strTableName = pszName; }
    void Exchange(KrpTableInfo* pInfo) override;

    KrString POINTID;
    KrString TIME;
    double VAL = 0.0;
    long STS = 0;

    static constexpr unsigned long LOCK_TIMEOUT_MS = 10000;

private:
    KrString _strTableName;
};
