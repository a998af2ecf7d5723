// A table class holding its table's named mutex.
#include "kr/SafeDbf.h"

#include <string>

SafeDbf::SafeDbf(KrpBase* pbase, const char* pszTableName, bool bReadMembers, bool bCreateOrAdjust)
    : KrpTableBase(pbase, bReadMembers, bCreateOrAdjust, kLockTimeoutMs),
      _strTableName(pszTableName),
      _mutex(std::string("KR_") + _strTableName.GetCharPtr() + "_DBF_MTX") {}

SafeDbf::~SafeDbf() = default;
