// The two passes and the gap filling against small archive tables: the time axis, which entries
// reach the grid and where, and what is carried forward.
#include "ArchivePasses.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "ArchiveTime.h"
#include "SampexFixture.h"
#include "TimeKeyMap.h"
#include "xbase/xbase_api.h"

namespace {

// One full run's result: bAnalyzed from the first pass, the axis ends from the key map, bFound
// from the second pass, and the grid after gap filling.
struct Sampled {
    bool bAnalyzed = false;
    bool bFound = false;
    uint32_t ulFirst = 0;
    uint32_t ulLast = 0;
    ValueGrid grid;
};

// Runs the steps in the order they depend on each other. The analyze pass fills the key map, whose
// First and Last fix the axis start and the row count. The grid is then sized before ReadArchive
// places entries relative to ulFirst, and FillGaps carries values forward last. A failed analysis
// returns at once with an empty grid and bFound false.
Sampled Sample(const std::string& source, const std::vector<std::string>& pointIds,
               uint32_t interval, bool omitStop = true, bool omitUndefined = true,
               bool recordOrder = true) {
    Sampled s;
    ArchiveBaseHolder bases;
    TimeKeyMap map;
    s.bAnalyzed = AnalyzeArchive(bases, map, source, omitStop, {}, recordOrder);
    if (!s.bAnalyzed) return s;
    s.ulFirst = map.First();
    s.ulLast = map.Last();
    EXPECT_TRUE(
        AllocateValueGrid(s.grid, pointIds.size(), AxisRows(s.ulFirst, s.ulLast, interval)));
    s.bFound = ReadArchive(bases, source, pointIds, s.grid, s.ulFirst, interval, omitStop,
                           omitUndefined, {}, recordOrder);
    FillGaps(s.grid);
    return s;
}

// Shorthand for turning an archive stamp into the PC time used for axis ends.
uint32_t At(const char* time) { return ArchiveTimeToPcTime(time); }

using PassesTest = SampexTest;

// 0x00030005 and 0x00030010 share page 3, and 0x12340000 sits in page 0x1234, so two pages exist.
// Keys 0 and 0xFFFFFFFF are the very first and very last slots, so after they are marked First
// returns 0 as a real key. 0x00030006 is absent even though its page exists.
TEST(TimeKeyMapTest, FirstAndLastAcrossPagesAndTheEnds) {
    TimeKeyMap map;
    EXPECT_EQ(map.First(), 0u);
    EXPECT_EQ(map.Last(), 0u);
    map.Mark(0x00030010, 1);
    map.Mark(0x00030005, 1);
    map.Mark(0x12340000, 1);
    EXPECT_EQ(map.First(), 0x00030005u);
    EXPECT_EQ(map.Last(), 0x12340000u);
    EXPECT_EQ(map.PageCount(), 2u);
    map.Mark(0xFFFFFFFF, 1);
    map.Mark(0, 1);
    EXPECT_EQ(map.First(), 0u);
    EXPECT_EQ(map.Last(), 0xFFFFFFFFu);
    EXPECT_FALSE(map.IsPresent(0x00030006));
}

// 20030221134507 gives 1045835107, the seconds from 1970-01-01 00:00:00 with no zone offset. Month
// 13 rolls into January of the next year, and an empty or non-digit stamp gives kNoPcTime.
TEST(ArchiveTimeTest, StampsToPcTime) {
    EXPECT_EQ(ArchiveTimeToPcTime("19700101000000"), 0u);
    EXPECT_EQ(ArchiveTimeToPcTime("20030221134507"), 1045835107u);
    EXPECT_EQ(ArchiveTimeToPcTime("20031301000000"), ArchiveTimeToPcTime("20040101000000"));
    EXPECT_EQ(ArchiveTimeToPcTime(""), kNoPcTime);
    EXPECT_EQ(ArchiveTimeToPcTime("2003x221134507"), kNoPcTime);
}

// The directory keeps its last slash, and "C:" without a slash stays in the table name. Exactly
// four trailing characters are dropped whatever they are, so "x.db" and ".dbf" leave nothing and
// fail.
TEST(ArchivePathTest, SplitsAtTheLastSlashAndDropsFourCharacters) {
    struct Case {
        const char* source;
        bool ok;
        const char* directory;
        const char* table;
    };
    for (const Case& c :
         {Case{"/data/arch/_ARCHIVE.DBF", true, "/data/arch/", "_ARCHIVE"},
          Case{"_DOARCH.dbf", true, "", "_DOARCH"}, Case{"C:_ARCHIVE.DBF", true, "", "C:_ARCHIVE"},
          Case{"rel/x.dbf", true, "rel/", "x"}, Case{"rel/x.db", false, "rel/", ""},
          Case{"/data/.dbf", false, "/data/", ""}}) {
        ArchivePath path;
        EXPECT_EQ(SplitArchivePath(c.source, path), c.ok) << c.source;
        EXPECT_EQ(path.strDirectory, c.directory) << c.source;
        EXPECT_EQ(path.strTable, c.table) << c.source;
    }
}

// The two entries share one stamp, so First equals Last and the axis has a single row. Columns
// follow the order of pointIds.
TEST_F(PassesTest, OneTimeStampGivesOneRow) {
    const std::string source =
        WriteArchive("_ARCHIVE", {Rec("A", "20100101100000", 1), Rec("B", "20100101100000", 2)});
    const Sampled s = Sample(source, {"A", "B"}, 1);
    ASSERT_TRUE(s.bFound);
    EXPECT_EQ(s.grid.stRows, 1u);
    EXPECT_EQ(s.grid.Cell(0, 0), 1.0);
    EXPECT_EQ(s.grid.Cell(1, 0), 2.0);
}

// With omitStop, the 6666666 entry counts as a stop record, so both tables leave the key map
// empty. The axis still gets one row and nothing is found.
TEST_F(PassesTest, EmptyTableOrOnlyStopRecordsGivesOneRowAndNoValues) {
    for (const std::vector<archwrite::Entry>& entries :
         {std::vector<archwrite::Entry>{},
          std::vector<archwrite::Entry>{Rec("A", "20100101100000", 6666666)}}) {
        // Both files are removed so the second iteration writes a fresh table and index.
        std::filesystem::remove_all(dir_ / "_ARCHIVE.dbf");
        std::filesystem::remove_all(dir_ / "_ARCHIVE.cdx");
        const Sampled s = Sample(WriteArchive("_ARCHIVE", entries), {"A"}, 60);
        EXPECT_TRUE(s.bAnalyzed);
        EXPECT_EQ(s.ulFirst, 0u);
        EXPECT_EQ(s.ulLast, 0u);
        EXPECT_EQ(s.grid.stRows, 1u);
        EXPECT_FALSE(s.bFound);
    }
}

// The unselected OTHER at 09:59:00 and the status-17 entry at 10:02:00 both widen the axis. That
// gives (10:02:00 - 09:59:00) / 60 + 1 = 4 rows, and row 0 is empty because A has no entry yet.
TEST_F(PassesTest, UnselectedPointsAndUndefinedStatusWidenTheAxis) {
    const std::string source =
        WriteArchive("_ARCHIVE", {Rec("OTHER", "20100101095900", 1), Rec("A", "20100101100000", 5),
                                  Rec("A", "20100101100200", 7, 17)});
    const Sampled s = Sample(source, {"A"}, 60);
    ASSERT_TRUE(s.bFound);
    EXPECT_EQ(s.ulFirst, At("20100101095900"));
    EXPECT_EQ(s.ulLast, At("20100101100200"));
    ASSERT_EQ(s.grid.stRows, 4u);
    EXPECT_EQ(s.grid.Cell(0, 0), kNoValue);
    EXPECT_EQ(s.grid.Cell(0, 1), 5.0);
    EXPECT_EQ(s.grid.Cell(0, 3), 5.0) << "the entry of status 17 is left out, 5 carried";
}

// 6000000 is taken as a stop record and 5999999.9999 is not. With omitStop the axis ends at
// 10:01:00 (2 rows). Without it, the axis reaches 10:02:00 and the value is read.
TEST_F(PassesTest, StopRecordThresholdFollowsTheFilter) {
    const std::string source = WriteArchive(
        "_ARCHIVE", {Rec("A", "20100101100000", 1), Rec("A", "20100101100100", 5999999.9999),
                     Rec("A", "20100101100200", 6000000)});
    Sampled s = Sample(source, {"A"}, 60, true);
    ASSERT_EQ(s.grid.stRows, 2u) << "the stop record does not widen the axis";
    EXPECT_EQ(s.grid.Cell(0, 1), 5999999.9999);
    s = Sample(source, {"A"}, 60, false);
    ASSERT_EQ(s.grid.stRows, 3u);
    EXPECT_EQ(s.grid.Cell(0, 2), 6000000.0);
}

// The axis runs 10:00:00 to 10:07:00, so 8 rows at 60 s. B's 10:00:05 and 10:00:50 both fall in
// row 0, and the later 2 wins. Rows 1-4 carry 2 until 10:05:00 puts 4 in row 5. Column 0 is B
// because pointIds lists B first.
TEST_F(PassesTest, LastEntryOfAnIntervalWinsAndGapsCarryFromTheFirstEntry) {
    const std::string source =
        WriteArchive("_ARCHIVE", {Rec("A", "20100101100000", 0.5), Rec("B", "20100101100005", 1),
                                  Rec("B", "20100101100050", 2), Rec("A", "20100101100200", 3),
                                  Rec("B", "20100101100500", 4), Rec("A", "20100101100700", 9)});
    const Sampled s = Sample(source, {"B", "A"}, 60);
    ASSERT_EQ(s.grid.stRows, 8u);
    const std::vector<double> b = {2, 2, 2, 2, 2, 4, 4, 4};
    const std::vector<double> a = {0.5, 0.5, 3, 3, 3, 3, 3, 9};
    for (size_t r = 0; r < 8; ++r) {
        EXPECT_EQ(s.grid.Cell(0, r), b[r]) << "row " << r;
        EXPECT_EQ(s.grid.Cell(1, r), a[r]) << "row " << r;
    }
}

// B's first entry at 10:05:00 lands in row 5. FillGaps has nothing to carry into rows 0-4.
TEST_F(PassesTest, PointStaysEmptyUntilItsFirstEntry) {
    const std::string source =
        WriteArchive("_ARCHIVE", {Rec("A", "20100101100000", 1), Rec("B", "20100101100500", 2),
                                  Rec("A", "20100101100700", 1)});
    const Sampled s = Sample(source, {"B"}, 60);
    for (size_t r = 0; r < 5; ++r) EXPECT_EQ(s.grid.Cell(0, r), kNoValue) << "row " << r;
    for (size_t r = 5; r < 8; ++r) EXPECT_EQ(s.grid.Cell(0, r), 2.0) << "row " << r;
}

// "TANK1   " matches once its trailing blanks go, and "tank2" does not match TANK2. The repeated
// TANK1 in column 2 receives nothing.
TEST_F(PassesTest, PointIdMatchingIgnoresTrailingBlanksOnlyAndTakesTheFirstColumn) {
    const std::string source = WriteArchive(
        "_ARCHIVE", {Rec("TANK1   ", "20100101100000", 1), Rec("tank2", "20100101100000", 2)});
    const Sampled s = Sample(source, {"TANK1", "TANK2", "TANK1"}, 60);
    EXPECT_EQ(s.grid.Cell(0, 0), 1.0);
    EXPECT_EQ(s.grid.Cell(1, 0), kNoValue) << "letter case differs";
    EXPECT_EQ(s.grid.Cell(2, 0), kNoValue) << "a point listed twice fills its first column only";
}

// The "garbage" stamp neither sets First nor places its 7 anywhere.
TEST_F(PassesTest, UnparsableTimesAreIgnoredInBothPasses) {
    const std::string source =
        WriteArchive("_ARCHIVE", {Rec("A", "garbage", 7), Rec("A", "20100101100000", 1)});
    const Sampled s = Sample(source, {"A"}, 60);
    EXPECT_EQ(s.ulFirst, At("20100101100000"));
    EXPECT_EQ(s.grid.Cell(0, 0), 1.0);
}

// The table is written without an index and out of time order (10:01:00 first). The rows still
// come out in time order, and an index file appears.
TEST_F(PassesTest, MissingIndexIsCreatedWithTheTimeTag) {
    const std::string source = WriteArchive(
        "_ARCHIVE", {Rec("A", "20100101100100", 2), Rec("A", "20100101100000", 1)}, false);
    ASSERT_FALSE(std::filesystem::exists(dir_ / "_ARCHIVE.cdx"));
    const Sampled s = Sample(source, {"A"}, 60);
    EXPECT_EQ(s.grid.Cell(0, 0), 1.0);
    EXPECT_EQ(s.grid.Cell(0, 1), 2.0);
    ASSERT_TRUE(std::filesystem::exists(dir_ / "_ARCHIVE.cdx"));

    // Reopens the table through the engine to check that the new index holds exactly one tag, TIME
    // on the TIME field.
    CODE4 code4;
    ASSERT_EQ(code4initLow(&code4, nullptr, xbase::kApiVersion, sizeof(CODE4)), 0);
    DATA4* data = d4open(&code4, (dir_ / "_ARCHIVE").c_str());
    ASSERT_NE(data, nullptr);
    ASSERT_NE(i4open(data, (dir_ / "_ARCHIVE").c_str()), nullptr);
    TAG4* tag = d4tagDefault(data);
    ASSERT_NE(tag, nullptr);
    EXPECT_STREQ(t4alias(tag), "TIME");
    EXPECT_STREQ(t4expr(tag), "TIME");
    // A null next tag means TIME is the only tag.
    EXPECT_EQ(d4tagNext(data, tag), nullptr);
    code4initUndo(&code4);
}

// A fifth field, a renamed first field and a missing file each fail the analysis. A table with the
// right fields under another name passes.
TEST_F(PassesTest, TablesOfAnotherLayoutAreRejected) {
    CODE4 code4;
    ASSERT_EQ(code4initLow(&code4, nullptr, xbase::kApiVersion, sizeof(CODE4)), 0);
    const FIELD4INFO five[] = {{"POINTID", 'C', 22, 0, 0}, {"TIME", 'C', 14, 0, 0},
                               {"VAL", 'N', 12, 4, 0},     {"STS", 'N', 11, 0, 0},
                               {"EXTRA", 'C', 4, 0, 0},    {nullptr, 0, 0, 0, 0}};
    const FIELD4INFO renamed[] = {{"POINT", 'C', 22, 0, 0},
                                  {"TIME", 'C', 14, 0, 0},
                                  {"VAL", 'N', 12, 4, 0},
                                  {"STS", 'N', 11, 0, 0},
                                  {nullptr, 0, 0, 0, 0}};
    ASSERT_NE(d4create(&code4, (dir_ / "five").c_str(), five, nullptr), nullptr);
    ASSERT_NE(d4create(&code4, (dir_ / "renamed").c_str(), renamed, nullptr), nullptr);
    code4initUndo(&code4);
    const std::string lower = WriteArchive("lower", {Rec("A", "20100101100000", 1)});

    EXPECT_FALSE(Sample(PathOf("five.dbf"), {"A"}, 60).bAnalyzed);
    EXPECT_FALSE(Sample(PathOf("renamed.dbf"), {"A"}, 60).bAnalyzed);
    EXPECT_FALSE(Sample(PathOf("missing.dbf"), {"A"}, 60).bAnalyzed);
    EXPECT_TRUE(Sample(lower, {"A"}, 60).bAnalyzed);
}

// Deletes the records (numbers from 1) of dir/name through the engine.
void DeleteRecords(const std::filesystem::path& table, const std::vector<long>& recNos) {
    // Each record is positioned by number and marked deleted. code4initUndo then closes the table
    // and the engine.
    CODE4 code4;
    ASSERT_EQ(code4initLow(&code4, nullptr, xbase::kApiVersion, sizeof(CODE4)), 0);
    DATA4* data = d4open(&code4, table.c_str());
    ASSERT_NE(data, nullptr);
    for (long recNo : recNos) {
        ASSERT_EQ(d4goLow2(data, recNo, 1, 1), 0);
        d4delete(data);
    }
    code4initUndo(&code4);
}

// Reading in record order must give the same first time and cells as walking the time tag, at
// intervals of 1, 60 and 300. Records 6 and 10 are both B entries at 10:00:59, so deleted
// duplicates are part of the comparison.
TEST_F(PassesTest, RecordOrderGivesWhatTheTagWalkGives) {
    // Appended out of time order, with repeated stamps of one point and deleted records.
    std::vector<archwrite::Entry> entries = {
        Rec("A", "20100101100050", 1), Rec("A", "20100101100010", 2),
        Rec("B", "20100101100030", 3), Rec("A", "20100101100050", 4),
        Rec("B", "20100101100030", 5), Rec("B", "20100101100059", 6),
        Rec("A", "20100101100130", 7), Rec("A", "20100101100100", 8),
        Rec("C", "20100101095000", 9), Rec("B", "20100101100059", 10),
        Rec("A", "20100101100159", 11)};
    // Minutes (i*7)%60 and seconds (i*13)%60 scatter the stamps over 10:00-10:59 regardless of
    // append order. Odd i goes to A and even i to B.
    for (int i = 0; i < 300; ++i) {
        char time[16];
        std::snprintf(time, sizeof time, "2010010110%02d%02d", (i * 7) % 60, (i * 13) % 60);
        entries.push_back(Rec(i % 2 ? "A" : "B", time, 100 + i));
    }
    const std::string source = WriteArchive("_ARCHIVE", entries);
    DeleteRecords(dir_ / "_ARCHIVE", {6, 10, 50, 51, 200});
    for (uint32_t interval : {1u, 60u, 300u}) {
        const Sampled fast = Sample(source, {"A", "B"}, interval, true, true, true);
        const Sampled walked = Sample(source, {"A", "B"}, interval, true, true, false);
        EXPECT_EQ(fast.ulFirst, walked.ulFirst);
        EXPECT_EQ(fast.grid.vecCells, walked.grid.vecCells) << "interval " << interval;
    }
    // C at 09:50:00 starts the axis, so row 10 covers 10:00:00-10:00:59. A's latest stamp there,
    // 10:00:50, holds both 1 and 4, and the later append must decide.
    const Sampled s = Sample(source, {"A", "B"}, 60, true, true, true);
    EXPECT_EQ(s.grid.Cell(0, 10), 4.0) << "of two entries at 10:00:50, the one appended later";
}

// An index is added whose only tag sorts by value and skips deleted records.
TEST_F(PassesTest, ForeignDefaultTagIsWalkedInItsOwnOrder) {
    const std::string source = WriteArchive(
        "_ARCHIVE", {Rec("A", "20100101100000", 5), Rec("A", "20100101100030", 2)}, false);
    CODE4 code4;
    ASSERT_EQ(code4initLow(&code4, nullptr, xbase::kApiVersion, sizeof(CODE4)), 0);
    DATA4* data = d4open(&code4, (dir_ / "_ARCHIVE").c_str());
    ASSERT_NE(data, nullptr);
    const TAG4INFO tags[] = {{"BYVAL", "STR(VAL,12,4)", ".NOT. DELETED()", 0, 0},
                             {nullptr, nullptr, nullptr, 0, 0}};
    ASSERT_NE(i4create(data, (dir_ / "_ARCHIVE").c_str(), tags), nullptr);
    code4initUndo(&code4);
    // Both entries fall in row 0. Time order would end with 2 at 10:00:30, but the BYVAL tag puts
    // 5 after 2, so 5 fills the cell.
    EXPECT_EQ(Sample(source, {"A"}, 60).grid.Cell(0, 0), 5.0) << "the largest value is read last";
}

}  // namespace
