/*
 * Reads an archive table in two passes and fills a point-by-time grid of values. AnalyzeArchive
 * marks every usable record time in a TimeKeyMap. AxisRows and AllocateValueGrid give the grid its
 * size and empty storage. ReadArchive then drops each listed point's values into that point's
 * column, and FillGaps can carry them forward. Both passes open the table through
 * ArchiveBaseHolder and ArchiveCursor and read with one EntryReader, whose ArchiveEntry points
 * into the current record and is therefore valid only until the cursor moves.
 */
#include "ArchivePasses.h"

#include <strings.h>

#include <cstring>
#include <new>
#include <string_view>
#include <unordered_map>

#include "ArchiveLayout.h"
#include "ArchiveTime.h"

namespace {

// Progress is reported every 65536 records and once more at the end of a pass.
constexpr long kProgressStep = 65536;

// The four fields of the current record, read as the passes need them.
struct ArchiveEntry {
    std::string_view svPointId;  // trailing blanks removed; points into the record
    uint32_t ulTime = kNoPcTime;
    double dValue = 0.0;
    double dStatus = 0.0;
};

class EntryReader {
public:
    // Fields are taken by position, 1 to 4 being POINTID, TIME, VAL and STS in the archive layout;
    // an absent field gives a null pointer, which IsComplete catches.
    explicit EntryReader(DATA4* pData)
        : _pPointId(d4fieldJ(pData, 1)),
          _pTime(d4fieldJ(pData, 2)),
          _pValue(d4fieldJ(pData, 3)),
          _pStatus(d4fieldJ(pData, 4)) {}

    bool IsComplete() const { return _pPointId && _pTime && _pValue && _pStatus; }

    void Read(ArchiveEntry& entry) const {
        const char* pchId = f4ptr(_pPointId);
        // At most 22 characters are read, cut at a NUL, and trailing blanks are then removed, so
        // "PS_LEVEL" padded to 22 becomes "PS_LEVEL".
        const size_t stIdLen = std::min<size_t>(f4len(_pPointId), archive::kPointIdWidth);
        size_t stLen = strnlen(pchId, stIdLen);
        while (stLen > 0 && pchId[stLen - 1] == ' ') --stLen;
        entry.svPointId = std::string_view(pchId, stLen);

        // The zero-filled buffer is one byte longer than the 14-character time, so the copy stays
        // terminated even when the field fills it.
        char szTime[archive::kTimeWidth + 1] = {};
        std::memcpy(szTime, f4ptr(_pTime), std::min<size_t>(f4len(_pTime), archive::kTimeWidth));
        entry.ulTime = ArchiveTimeToPcTime(szTime);
        entry.dValue = f4double(_pValue);
        entry.dStatus = f4double(_pStatus);
    }

private:
    FIELD4* _pPointId;
    FIELD4* _pTime;
    FIELD4* _pValue;
    FIELD4* _pStatus;
};

bool HasArchiveLayout(DATA4* pData) {
    // Only the field count and the first name are checked, the name without regard to case; fields
    // 2 to 4 are taken by position unchecked.
    if (d4numFields(pData) != static_cast<short>(archive::kFieldCount)) return false;
    FIELD4* pFirst = d4fieldJ(pData, 1);
    return pFirst != nullptr && strcasecmp(f4name(pFirst), archive::kPointIdField) == 0;
}

bool OpenCursorBase(ArchiveBaseHolder& bases, const std::string& strSource, ArchivePath& path,
                    KrpBase*& pBase) {
    // The holder keeps the base it opened, so later passes share the one opened for the first.
    if (!SplitArchivePath(strSource, path)) return false;
    pBase = bases.OpenArchiveBase(path.strDirectory);
    return pBase != nullptr;
}

// The writer's marker 6666666 lies above the 6000000 threshold, so any marked record counts as a
// stop.
bool IsStopRecord(double dValue) { return dValue >= archive::kStopThreshold; }

void ReportProgress(const PassProgress& progress, long lDone, long lTotal) {
    if (progress) progress(lDone, lTotal);
}

}  // namespace

bool AllocateValueGrid(ValueGrid& grid, size_t stPoints, size_t stRows) {
    grid = ValueGrid{};
    // The check comes before multiplying so that points × rows cannot overflow; zero rows skips
    // the check and gives an empty grid.
    if (stRows != 0 && stPoints > grid.vecCells.max_size() / stRows) return false;
    try {
        grid.vecCells.assign(stPoints * stRows, kNoValue);
    } catch (const std::bad_alloc&) {
        return false;
    }
    grid.stPoints = stPoints;
    grid.stRows = stRows;
    return true;
}

// The interval is added so that both ends count: first 0, last 3600 and interval 900 give (3600 +
// 900) / 900 = 5 rows.
uint64_t AxisRows(uint32_t ulFirst, uint32_t ulLast, uint32_t ulInterval) {
    return (uint64_t{ulLast} - ulFirst + ulInterval) / ulInterval;
}

bool AnalyzeArchive(ArchiveBaseHolder& bases, TimeKeyMap& map, const std::string& strSource,
                    bool bOmitStopRecords, const PassProgress& progress, bool bAllowRecordOrder) {
    ArchivePath path;
    KrpBase* pBase = nullptr;
    if (!OpenCursorBase(bases, strSource, path, pBase)) return false;
    ArchiveCursor cursor(pBase->GetCode4(), path, bAllowRecordOrder);
    if (!cursor.IsOpen() || !HasArchiveLayout(cursor.Data())) return false;
    const EntryReader reader(cursor.Data());
    const long lTotal = cursor.RecordCount();
    long lDone = 0;
    ArchiveEntry entry;
    for (; cursor.AtRecord(); cursor.Next()) {
        if (++lDone % kProgressStep == 0) ReportProgress(progress, lDone, lTotal);
        reader.Read(entry);
        // Records whose time could not be read add nothing to the axis.
        if (entry.ulTime == kNoPcTime) continue;
        if (bOmitStopRecords && IsStopRecord(entry.dValue)) continue;
        map.Mark(entry.ulTime, 1);
    }
    ReportProgress(progress, lDone, lTotal);
    return true;
}

bool ReadArchive(ArchiveBaseHolder& bases, const std::string& strSource,
                 const std::vector<std::string>& vecPointIds, ValueGrid& grid, uint32_t ulFirst,
                 uint32_t ulInterval, bool bOmitStopRecords, bool bOmitUndefinedStatus,
                 const PassProgress& progress, bool bAllowRecordOrder) {
    ArchivePath path;
    KrpBase* pBase = nullptr;
    if (!OpenCursorBase(bases, strSource, path, pBase)) return false;
    ArchiveCursor cursor(pBase->GetCode4(), path, bAllowRecordOrder);
    if (!cursor.IsOpen()) return false;
    const EntryReader reader(cursor.Data());
    if (!reader.IsComplete()) return false;

    // A point listed twice keeps only its first column.
    std::unordered_map<std::string_view, size_t> columnOf;
    // Keys view the strings of vecPointIds, which outlive the map, and emplace ignores a repeated
    // id.
    for (size_t stColumn = 0; stColumn < vecPointIds.size(); ++stColumn) {
        columnOf.emplace(vecPointIds[stColumn], stColumn);
    }
    // Records of one point mostly come in a run (the default tag orders by point first).
    std::string strLastId;
    // strLastId holds a copy because the entry's view points into the record buffer, which the
    // next record overwrites.
    const size_t* pLastColumn = nullptr;
    bool bLastKnown = false;

    // In record order a cell keeps the entry latest in its interval, as a walk in time order
    // would: each cell remembers the offset in its interval (+ 1) of the entry it holds.
    std::vector<uint16_t> vecOffsets;
    if (cursor.InRecordOrder()) vecOffsets.assign(grid.vecCells.size(), 0);

    const long lTotal = cursor.RecordCount();
    long lDone = 0;
    bool bFound = false;
    ArchiveEntry entry;
    for (; cursor.AtRecord(); cursor.Next()) {
        if (++lDone % kProgressStep == 0) ReportProgress(progress, lDone, lTotal);
        reader.Read(entry);
        if (entry.ulTime == kNoPcTime) continue;
        if (bOmitUndefinedStatus && entry.dStatus == archive::kStatusUndefined) continue;
        if (bOmitStopRecords && IsStopRecord(entry.dValue)) continue;
        const uint32_t ulRow = (entry.ulTime - ulFirst) / ulInterval;
        if (!bLastKnown || entry.svPointId != strLastId) {
            strLastId.assign(entry.svPointId);
            // An unlisted id caches a null column, so the rest of its run is skipped without
            // another lookup.
            const auto it = columnOf.find(strLastId);
            pLastColumn = it == columnOf.end() ? nullptr : &it->second;
            bLastKnown = true;
        }
        if (pLastColumn == nullptr) continue;
        const int32_t lRow = static_cast<int32_t>(ulRow);
        // Rows outside 0 .. stRows − 1 are dropped.
        if (lRow < 0 || static_cast<uint64_t>(lRow) >= grid.stRows) continue;
        const size_t stCell = *pLastColumn * grid.stRows + static_cast<size_t>(lRow);
        if (!vecOffsets.empty()) {
            // With first 0 and interval 900, a time of 2100 is row 2 with offset 301. A later
            // record at 1900 (offset 101) is then skipped, while one at the same 2100 overwrites
            // it.
            const uint16_t uOffset =
                static_cast<uint16_t>((entry.ulTime - ulFirst) % ulInterval + 1);
            if (uOffset < vecOffsets[stCell]) continue;
            vecOffsets[stCell] = uOffset;
        }
        grid.vecCells[stCell] = entry.dValue;
        bFound = true;
    }
    ReportProgress(progress, lDone, lTotal);
    // Also returns false when the table was read but no record reached a cell.
    return bFound;
}

void FillGaps(ValueGrid& grid) {
    // Leading empty cells stay empty, since the carry starts from row 0: empty, 5, empty, 7, empty
    // becomes empty, 5, 5, 7, 7.
    if (grid.stRows == 0) return;
    for (size_t stPoint = 0; stPoint < grid.stPoints; ++stPoint) {
        double dCarry = grid.Cell(stPoint, 0);
        for (size_t stRow = 1; stRow < grid.stRows; ++stRow) {
            double& dCell = grid.Cell(stPoint, stRow);
            if (dCell == kNoValue) {
                dCell = dCarry;
            } else {
                dCarry = dCell;
            }
        }
    }
}
