// The record layout: runs of physical records, in physical order and, for the valid ones, in
// logical order.
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "BinArch.h"
#include "kr/HybridList.h"
#include "kr/Kr1List.h"

namespace {

// A valid interval in logical order, keyed by its LogStart.
struct LogicalInterval : HybridListElement<int64_t> {
    BinArch::Interval interval{};
};

// L continues a run ending in LogEnd; wraps instead of overflowing on a damaged number.
bool Follows(int64_t i64LogEnd, int64_t i64LogRecNo) {
    // Comparing in uint64_t makes LogEnd + 1 wrap at the int64_t maximum instead of overflowing;
    // for example, LogEnd 4 is followed by L 5.
    return static_cast<uint64_t>(i64LogEnd) + 1 == static_cast<uint64_t>(i64LogRecNo);
}

int64_t NumRecords(const BinArch::Interval& interval) {
    // Both ends are inclusive: physical 3 to 5 is 3 records.
    return interval.PhysEnd - interval.PhysStart + 1;
}

}  // namespace

void BinArch::PrintRecordList() const {
    if (!CheckRecordsAvailable()) return;
    Kr1List<Interval> physical;
    HybridList<int64_t, LogicalInterval> logical(true, SortMode::AscendingAfterEqual);
    // Every finished run goes to the physical list in the order found. Only valid runs also go
    // into the logical list, sorted by LogStart.
    auto close = [&](const Interval& interval) {
        physical.AddTail(interval);
        if (interval.Status != STATUS_VALID) return;
        auto pEntry = std::make_unique<LogicalInterval>();
        pEntry->_key = interval.LogStart;
        pEntry->interval = interval;
        logical.Insert(pEntry.release());  // the list owns it from here on
    };
    Interval open{};
    for (int64_t p = 0; p < _i64ActNumRecords; ++p) {
        int64_t L = ReadLogRecNo(p);
        int32_t lStatus = GetRecordStatus(L, p);
        // A record extends the open run only when its number is one past the run's end and its
        // status is the same; at p == 0 there is no open run yet. Consecutive empty records all
        // hold -1, which does not follow -1, so each is a run of its own.
        if (p > 0 && Follows(open.LogEnd, L) && lStatus == open.Status) {
            open.LogEnd = L;
            open.PhysEnd = p;
            continue;
        }
        // A run is closed only when a record breaks it, and the last one after the loop.
        // CheckRecordsAvailable guarantees at least one record, so the final close never adds the
        // zeroed default.
        if (p > 0) close(open);
        open = Interval{L, L, p, p, lStatus};
    }
    close(open);

    std::printf("Physical Layout:\n");
    std::printf("PhysStart\tPhysEnd\tStatus\tLogStart\tLogEnd\tNumRecords\tTimeStart\tTimeEnd\n");
    for (auto* pNode = physical.GetHead(); pNode != nullptr; pNode = pNode->_pNext) {
        const Interval& iv = pNode->_data;
        // An empty run has no time.
        KrString strStart, strEnd;
        if (iv.Status != STATUS_EMPTY) {
            strStart = GetLogRecTime(iv.LogStart).AsFormatedString(TIME_PATTERN);
            strEnd = GetLogRecTime(iv.LogEnd).AsFormatedString(TIME_PATTERN);
        }
        std::printf("%" PRId64 "\t%" PRId64 "\t\"%s\"\t%" PRId64 "\t%" PRId64 "\t%" PRId64
                    "\t\"%s\"\t\"%s\"\n",
                    iv.PhysStart, iv.PhysEnd, GetStatusName(iv.Status), iv.LogStart, iv.LogEnd,
                    NumRecords(iv), strStart.GetCharPtr(), strEnd.GetCharPtr());
    }
    std::printf("\n");
    std::printf("Logical Layout:\n");
    std::printf("TimeStart\tTimeEnd\tLogStart\tLogEnd\tPhysStart\tPhysEnd\tNumRecords\n");
    // The logical list is walked in key order, so runs appear by ascending LogStart whatever their
    // physical place; physical 0-2 holding 10-12 comes after physical 8-9 holding 8-9.
    for (auto* pEntry = logical.GetHead(); pEntry != nullptr; pEntry = logical.GetNext(pEntry)) {
        const Interval& iv = pEntry->interval;
        std::printf("\"%s\"\t\"%s\"\t%" PRId64 "\t%" PRId64 "\t%" PRId64 "\t%" PRId64 "\t%" PRId64
                    "\n",
                    GetLogRecTime(iv.LogStart).AsFormatedString(TIME_PATTERN).GetCharPtr(),
                    GetLogRecTime(iv.LogEnd).AsFormatedString(TIME_PATTERN).GetCharPtr(),
                    iv.LogStart, iv.LogEnd, iv.PhysStart, iv.PhysEnd, NumRecords(iv));
    }
}
