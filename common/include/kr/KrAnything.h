// The shared utility library's variant list, in the one form our programs use: a list of
// longs that can be added to, counted and read by index.
#pragma once

#include <cstdint>

#include "kr/KrDynArray.h"

class KrAnything {
public:
    KrAnything() = default;
    KrAnything(const KrAnything& other);
    KrAnything& operator=(const KrAnything&) = delete;

    void AddLong(int32_t lValue) { m_alValues.Add(lValue); }
    int GetCount() const { return m_alValues.GetCount(); }
    // Raises "Arrayindex too large." unless 0 <= nIndex < GetCount().
    int32_t GetLong(int nIndex) const { return m_alValues.GetAt(nIndex); }

private:
    KrDynArray<int32_t> m_alValues;
};
