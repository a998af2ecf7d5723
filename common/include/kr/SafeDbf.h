// A table class that also holds the named mutex of its table for as long as it lives, so that
// other programs can see which tables are in use.
#pragma once

#include "kr/KrString.h"
#include "kr/KrpTableBase.h"
#include "platform/named_mutex.h"

// Lock time-out 10,000 ms. The mutex "KR_" + name + "_DBF_MTX" is opened (created when missing)
// and held open, never waited on: taking it is left to whoever wants the table alone.
class SafeDbf : public KrpTableBase {
public:
    static constexpr unsigned long kLockTimeoutMs = 10000;

    SafeDbf(KrpBase* pbase, const char* pszTableName, bool bReadMembers, bool bCreateOrAdjust);
    ~SafeDbf() override;

    const KrString& GetName() const { return _strTableName; }

private:
    KrString _strTableName;
    plat::NamedMutex _mutex;
};
