#include "CpTables.h"

#include <vector>

#include "kr/KrDebugOutput.h"

CpTables& CpTables::Global() {
    static CpTables tables;
    return tables;
}

CpTables::CpTables() {
    // The CP threads trace until they end; the debug output must outlive these tables.
    KrDebugOutput::Global();
}

CpTables::~CpTables() { CloseCps(); }

Handle& CpTables::GetHandle(int nChannel) {
    const std::shared_lock lock(_mtx);
    return *_arrHandles.GetAt(nChannel);
}

void CpTables::CloseCps() {
    std::vector<Cp*> vecCp;
    {
        const std::shared_lock lock(_mtx);
        for (Cp* pcp = _listCp.GetHead(); pcp != nullptr; pcp = _listCp.GetNext(pcp)) {
            vecCp.push_back(pcp);
        }
    }
    // Without the lock: a thread being ended may still deliver a block.
    for (Cp* pcp : vecCp) pcp->Close();
}
