// The export file byte for byte and the target probe.
#include "ExportFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "ArchiveTime.h"
#include "SampexFixture.h"

namespace {

// Reads in binary so CR LF pairs come back unchanged.
std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each inner vector is one point's column. The row count comes from the first column, and cells
// are written only after allocation.
ValueGrid GridOf(const std::vector<std::vector<double>>& columns) {
    ValueGrid grid;
    EXPECT_TRUE(AllocateValueGrid(grid, columns.size(), columns.empty() ? 0 : columns[0].size()));
    for (size_t p = 0; p < columns.size(); ++p) {
        for (size_t r = 0; r < columns[p].size(); ++r) grid.Cell(p, r) = columns[p][r];
    }
    return grid;
}

using ExportFileTest = SampexTest;

// Each line holds the time as YYYY.MM.DD hh:mm:ss, then one TAB-led cell per point. Values have
// six decimals with a comma, kNoValue becomes "", and the line ends in CR LF.
TEST(ExportLineTest, ValuesTakeCommasAndEmptyCellsTwoQuotes) {
    const ValueGrid grid = GridOf({{12.5}, {-0.25}, {1234567.8}, {kNoValue}, {0}});
    EXPECT_EQ(FormatDataLine(grid, 0, ArchiveTimeToPcTime("20030221134507")),
              "2003.02.21 13:45:07\t12,500000\t-0,250000\t1234567,800000\t\"\"\t0,000000\r\n");
}

// Tiny, rounding-edge, huge and negative-zero values must match %lf output once the point becomes
// a comma. For example, -0.0 must read "-0,000000".
TEST(ExportLineTest, ValuesReadAsPrintfWritesThem) {
    for (double value : {-0.0000004, 0.0000005, 0.0000015, 2.5e-7, 99999999.99995, -6666666.0, 1e20,
                         123456.7890125, -0.0}) {
        char expected[400];
        std::snprintf(expected, sizeof expected, "%lf", value);
        std::string text = expected;
        for (char& ch : text) ch = ch == '.' ? ',' : ch;
        EXPECT_EQ(FormatDataLine(GridOf({{value}}), 0, 0), "1970.01.01 00:00:00\t" + text + "\r\n");
    }
}

// Only one leading '=' is removed, and an embedded quote is not escaped. The id line starts with a
// quoted nine-blank cell and the description line with "Date_Time". With no columns, only the
// first cell remains.
TEST(ExportLineTest, HeaderLinesDropOneLeadingEqualsSign) {
    EXPECT_EQ(FormatColumnIdLine({"=ABC", "==ABC", "A\"B", "X="}),
              "\"         \"\t\"ABC\"\t\"=ABC\"\t\"A\"B\"\t\"X=\"\r\n");
    EXPECT_EQ(FormatDescriptionLine({"Tank level", ""}), "\"Date_Time\"\t\"Tank level\"\t\"\"\r\n");
    EXPECT_EQ(FormatColumnIdLine({}), "\"         \"\r\n");
}

// Row times step by the 60 s interval from the start. The closing box counts 3 rows and 2 points.
TEST_F(ExportFileTest, WholeFileAndClosingMessage) {
    const ValueGrid grid = GridOf({{1, 2, kNoValue}, {kNoValue, 3.5, -4}});
    ScriptedUi ui;
    const std::string target = PathOf("out.txt");
    ASSERT_EQ(WriteExportFile(target, {"=P1", "P2"}, {"one", "two"}, grid,
                              ArchiveTimeToPcTime("20030221134507"), 60, ui),
              ExportWriteResult::Written);
    EXPECT_EQ(ReadBytes(target),
              "\"         \"\t\"P1\"\t\"P2\"\r\n"
              "\"Date_Time\"\t\"one\"\t\"two\"\r\n"
              "2003.02.21 13:45:07\t1,000000\t\"\"\r\n"
              "2003.02.21 13:46:07\t2,000000\t3,500000\r\n"
              "2003.02.21 13:47:07\t\"\"\t-4,000000\r\n");
    EXPECT_EQ(ui.boxes, std::vector<std::string>{
                            "M:3 records with 2 Measuring Points each\n have been written!"});
}

// A target in a missing directory fails at open with its own box.
TEST_F(ExportFileTest, UnwritableTargetEndsWithTheOpenError) {
    ScriptedUi ui;
    const ValueGrid grid = GridOf({{1}});
    EXPECT_EQ(WriteExportFile(PathOf("no/such/dir.txt"), {"A"}, {""}, grid, 0, 1, ui),
              ExportWriteResult::OpenFailed);
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"M:Error while opening the Output file!"});
}

// The device opens but every write fails, so the result must be WriteFailed and not Written.
TEST_F(ExportFileTest, FullDeviceIsReportedNotCountedAsWritten) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    ScriptedUi ui;
    const ValueGrid grid = GridOf({{1}});
    EXPECT_EQ(WriteExportFile("/dev/full", {"A"}, {""}, grid, 0, 1, ui),
              ExportWriteResult::WriteFailed);
    EXPECT_EQ(ui.boxes, std::vector<std::string>{"M:Error while writing the Output file!"});
}

// Probing a new name leaves no file behind, a missing directory fails, and an existing file keeps
// its contents.
TEST_F(ExportFileTest, ProbeLeavesNoFileAndKeepsExistingOnes) {
    const std::filesystem::path fresh = dir_ / "fresh.txt";
    EXPECT_TRUE(ProbeExportTarget(fresh.string()));
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_FALSE(ProbeExportTarget((dir_ / "missing" / "x.txt").string()));

    const std::filesystem::path existing = dir_ / "existing.txt";
    std::ofstream(existing) << "keep";
    EXPECT_TRUE(ProbeExportTarget(existing.string()));
    EXPECT_EQ(ReadBytes(existing), "keep");
}

// The file's mode is 0200, so it cannot be read. The probe must still succeed without truncating
// it, and mode 0600 is restored so ReadBytes can check. Root is skipped because permissions would
// not stop it.
TEST_F(ExportFileTest, ProbeDoesNotCutAWriteOnlyFile) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads any file";
    const std::filesystem::path writeOnly = dir_ / "wo.txt";
    std::ofstream(writeOnly) << "keep";
    ASSERT_EQ(chmod(writeOnly.c_str(), 0200), 0);
    EXPECT_TRUE(ProbeExportTarget(writeOnly.string()));
    ASSERT_EQ(chmod(writeOnly.c_str(), 0600), 0);
    EXPECT_EQ(ReadBytes(writeOnly), "keep");
}

}  // namespace
