// The history of one object: its slot in every record, in ascending logical record number.
#include <cstdio>
#include <memory>

#include "BinArch.h"
#include "kr/HybridList.h"

namespace {

// One record's slot of the object, keyed by the record's logical number.
struct HistoryEntry : HybridListElement<int64_t> {
    uint8_t abSlot[binarch::kSlotSize];
};

}  // namespace

void BinArch::PrintObjectHistory(const char* pszPointId) const {
    if (!CheckRecordsAvailable()) return;
    int32_t lObjNo = FindObject(pszPointId);
    if (lObjNo == 0) {
        std::printf("object not found in archive\n");
        return;
    }
    // Every record counts, whatever its status: empty ones (-1) sort first; equal numbers keep
    // their physical order.
    HybridList<int64_t, HistoryEntry> history(true, SortMode::AscendingAfterEqual);
    for (int64_t p = 0; p < _i64ActNumRecords; ++p) {
        auto pEntry = std::make_unique<HistoryEntry>();
        pEntry->_key = ReadLogRecNo(p);
        ReadValue(p, lObjNo, pEntry->abSlot);
        history.Insert(pEntry.release());  // the list owns it from here on
    }
    std::printf("Time\tValue\tStatus\n");
    for (auto* pEntry = history.GetHead(); pEntry != nullptr; pEntry = history.GetNext(pEntry)) {
        std::printf("\"%s\"\t%f\t%d\n",
                    GetLogRecTime(pEntry->_key).AsFormatedString(TIME_PATTERN).GetCharPtr(),
                    GetValue(lObjNo, pEntry->abSlot),
                    binarch::LoadLe<uint16_t>(pEntry->abSlot + binarch::kSlotOffsetStatus));
    }
}
