// The index check shared by the pool arrays.
#pragma once

#include "kr/KrThrow.h"

inline constexpr const char* KR_ARRAYINDEX_TOO_LARGE = "Arrayindex too large.";

// Raises "Arrayindex too large." unless 0 <= nIndex <= nLast.
inline void KrCheckArrayIndex(int nIndex, int nLast) {
    if (nIndex < 0 || nIndex > nLast) KrThrow(KR_ARRAYINDEX_TOO_LARGE);
}
