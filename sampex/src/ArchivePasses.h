// The two passes over an archive table and the gap filling: the first finds the time axis, the
// second puts each selected point's values into the value grid, the third carries them forward.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ArchiveSource.h"
#include "TimeKeyMap.h"

// A grid cell that holds no value: the integer 0x7FF8000000000000 converted to a double
// (bit pattern 0x43DFFE0000000000). A cell is empty exactly when it compares equal to it.
inline constexpr double kNoValue = 9221120237041090560.0;

// Told every so many records how far a pass is: records visited and the table's record count.
using PassProgress = std::function<void(long lDone, long lTotal)>;

// The value grid: nPoints × rows doubles, point by point (cell (p, r) is element p × rows + r).
struct ValueGrid {
    std::vector<double> vecCells;
    size_t stPoints = 0;
    size_t stRows = 0;

    double& Cell(size_t stPoint, size_t stRow) { return vecCells[stPoint * stRows + stRow]; }
    double Cell(size_t stPoint, size_t stRow) const { return vecCells[stPoint * stRows + stRow]; }
};

// Sets up a grid of stPoints × stRows empty cells; false (grid left empty) when the memory
// cannot be had.
bool AllocateValueGrid(ValueGrid& grid, size_t stPoints, size_t stRows);

// Rows of the axis first .. last at ulInterval seconds: (last − first + interval) div interval.
uint64_t AxisRows(uint32_t ulFirst, uint32_t ulLast, uint32_t ulInterval);

// First pass: marks the PC time of every record in pMap (all points; stop records left out when
// bOmitStopRecords). False when the table cannot be opened, or it does not have exactly four
// fields with POINTID (in any case) as the first one. Throws std::bad_alloc when a page of the map
// cannot be had.
bool AnalyzeArchive(ArchiveBaseHolder& bases, TimeKeyMap& map, const std::string& strSource,
                    bool bOmitStopRecords, const PassProgress& progress = {},
                    bool bAllowRecordOrder = true);

// Second pass: each record of a listed point (trailing blanks of POINTID dropped, compared
// exactly with the first equal entry of vecPointIds) that survives the filters and lies inside
// the axis sets cell (column, (time − first) div interval); the record last in the default tag's
// order wins, which for the archive's tags is the latest time stamp in the interval (the last
// record of that stamp). True when at least one cell was set. bAllowRecordOrder: see
// ArchiveCursor; the result is the same either way, record order needing 2 bytes per cell more
// (std::bad_alloc when they cannot be had).
bool ReadArchive(ArchiveBaseHolder& bases, const std::string& strSource,
                 const std::vector<std::string>& vecPointIds, ValueGrid& grid, uint32_t ulFirst,
                 uint32_t ulInterval, bool bOmitStopRecords, bool bOmitUndefinedStatus,
                 const PassProgress& progress = {}, bool bAllowRecordOrder = true);

// Carries each point's values forward into the empty cells after them; row 0 is never filled.
void FillGaps(ValueGrid& grid);
