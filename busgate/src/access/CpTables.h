// The process-wide tables of the access layer: the CPs by access-point name and the channels by
// number.
#pragma once

#include <mutex>
#include <shared_mutex>

#include "Cp.h"
#include "Handle.h"
#include "kr/HybridList.h"
#include "kr/KrDynArray.h"
#include "kr/KrString.h"

// Built on first use (after the pool exists). At process end the CP threads are ended before any
// CP, channel or queue they use goes away.
class CpTables {
public:
    static CpTables& Global();

    CpTables();
    ~CpTables();
    CpTables(const CpTables&) = delete;
    CpTables& operator=(const CpTables&) = delete;

    // The channel with this number; raises "Arrayindex too large." when there is none.
    Handle& GetHandle(int nChannel);

    // Ends the threads of every CP and leaves its bus; the CPs stay.
    void CloseCps();

    // Serialises the opening of CPs, so that a name is opened once.
    std::mutex _mtxOpen;
    // Guards both tables: shared for lookups, exclusive for appending.
    std::shared_mutex _mtx;
    // Owns the CPs (sort mode 0).
    HybridList<KrString, Cp> _listCp{true, SortMode::AscendingAfterEqual};
    // The channels, owned by their CPs; index = channel number.
    KrDynArray<Handle*> _arrHandles;
};
