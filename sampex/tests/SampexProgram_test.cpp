// Sampex --export as a process: what a script sees (exit code, standard output and error, the
// file left behind) for a written export, nothing to write, and usage or input errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "HelpAndVersion.h"
#include "TempDir.h"
#include "TestProcess.h"

namespace {

// Each test gets a fresh folder holding an archive table that archwrite builds from three
// tab-separated lines, plus a pattern file that names both points, so every test starts from the
// same data.
class SampexProgramTest : public TempDirTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempDirTest::SetUp());
        table_ = (dir_ / "_ARCHIVE.DBF").string();
        target_ = (dir_ / "out.txt").string();
        pattern_ = (dir_ / "p.pat").string();
        // TANK1 has two values 90 s apart and PUMP has one. The tests expect PUMP's value to
        // appear in the export only with --keep-stop-records.
        const std::string lines =
            "TANK1\t20100101100000\t1.5\t0\n"
            "TANK1\t20100101100130\t2\t0\n"
            "PUMP\t20100101100200\t6666666\t0\n";
        std::ofstream((dir_ / "lines.txt").string()) << lines;
        // archwrite takes the lines on standard input; if setup fails, its standard error is
        // shown.
        ASSERT_EQ(Run(ARCHWRITE_EXE, {table_, "--stdin"}, dir_ / "lines.txt"), 0) << err_;
        // Each pattern line holds a point id, a number and a label. The labels become the export's
        // second header row ("Tank", "Pump").
        std::ofstream(pattern_, std::ios::binary) << "TANK1\t1\tTank\r\r\nPUMP\t2\tPump\r\r\n";
    }

    // Runs program with standard input from inputFile (or /dev/null).
    int Run(const char* program, const std::vector<std::string>& args,
            const std::filesystem::path& inputFile = {}) {
        // Standard output and error go to files and are read back whole, so tests compare exact
        // text. With /dev/null as input, every question the program asks gets No, as the overwrite
        // test shows.
        const int rc =
            RunToEnd(program, args, InputFile{inputFile.empty() ? "/dev/null" : inputFile},
                     dir_ / "stdout", dir_ / "stderr", 60000);
        out_ = ReadWholeFile(dir_ / "stdout");
        err_ = ReadWholeFile(dir_ / "stderr");
        return rc;
    }

    int Export(std::vector<std::string> extra, const std::string& interval = "60") {
        std::vector<std::string> args = {"--export", table_,      target_, "--interval",
                                         interval,   "--pattern", pattern_};
        // Extra options come after --pattern, so flags such as --overwrite are appended last.
        args.insert(args.end(), extra.begin(), extra.end());
        return Run(SAMPEX_EXE, args);
    }

    std::string table_, target_, pattern_, out_, err_;
};

// At 60 s the rows fall at 10:00:00 and 10:01:00, giving 2 records. Values get a decimal comma and
// six places, and a point with no value is written as "".
TEST_F(SampexProgramTest, WritesTheFileAndExitsZero) {
    ASSERT_EQ(Export({}), 0) << err_;
    EXPECT_EQ(out_, "2 records with 2 Measuring Points each\n have been written!\n");
    EXPECT_EQ(err_, "");
    EXPECT_EQ(ReadWholeFile(target_),
              "\"         \"\t\"TANK1\"\t\"PUMP\"\r\n"
              "\"Date_Time\"\t\"Tank\"\t\"Pump\"\r\n"
              "2010.01.01 10:00:00\t1,500000\t\"\"\r\n"
              "2010.01.01 10:01:00\t2,000000\t\"\"\r\n");

    // The target exists from the first run, so --overwrite is needed here. Keeping stop records
    // adds PUMP's row, giving 3 records.
    ASSERT_EQ(Export({"--keep-stop-records", "--overwrite"}), 0) << err_;
    EXPECT_EQ(out_, "3 records with 2 Measuring Points each\n have been written!\n");
    EXPECT_NE(ReadWholeFile(target_).find("\t6666666,000000\r\n"), std::string::npos);
}

// Without --overwrite, both questions are answered No from the empty input, so the run exits 1 and
// the old content stays.
TEST_F(SampexProgramTest, ExistingTargetIsKeptWithoutOverwriteAndExitsOne) {
    std::ofstream(target_) << "old";
    EXPECT_EQ(Export({}), 1);
    EXPECT_EQ(ReadWholeFile(target_), "old");
    EXPECT_EQ(err_,
              "Sampex: A file with the same name exists already!\nShould it be overwritten? No\n"
              "Sampex: Do you want to select a different filename? No\n");
}

// A pattern whose only point has no values ends with exit 1 before any target file is created.
TEST_F(SampexProgramTest, NoValuesExitsOneAndLeavesNoFile) {
    std::ofstream(pattern_, std::ios::binary) << "NOSUCH\t1\t\r\r\n";
    EXPECT_EQ(Export({}), 1);
    EXPECT_EQ(err_, "Sampex: No values found for the selected Measuring Points!\n");
    EXPECT_FALSE(std::filesystem::exists(target_));
}

// Each case must exit 2 and must not create the target. Only the start of standard error is
// compared, because some messages go on with details.
TEST_F(SampexProgramTest, UsageAndInputErrorsExitTwo) {
    struct Case {
        std::vector<std::string> args;
        std::string errStart;
    };
    const std::string missing = (dir_ / "missing.dbf").string();
    for (const Case& c : std::vector<Case>{
             {{"--export", table_, target_, "--pattern", pattern_}, "Sampex: --export, --interval"},
             {{"--export", table_, target_, "--interval", "60", "--pattern", pattern_, "--bogus"},
              "Sampex: unknown option"},
             {{"--export", table_, target_, "--interval", "3601", "--pattern", pattern_},
              "Sampex - Warning!: Sampling Interval must be between 1 and 3600!\n"},
             {{"--export", missing, target_, "--interval", "60", "--pattern", pattern_},
              "Sampex - Warning!: Coundn't read import file!\n"},
             {{"--export", table_, (dir_ / "no/out.txt").string(), "--interval", "60", "--pattern",
               pattern_},
              "Sampex - Warning!: Coundn't create export file!\n"},
             {{"--export", table_, target_, "--interval", "60", "--pattern", missing},
              "Sampex: cannot read the pattern file"},
         }) {
        // Streaming errStart into the check labels a failure with the case that caused it.
        EXPECT_EQ(Run(SAMPEX_EXE, c.args), 2) << c.errStart;
        EXPECT_EQ(err_.substr(0, c.errStart.size()), c.errStart);
        EXPECT_FALSE(std::filesystem::exists(target_));
    }
}

// Interval 0 runs as 1 s. From 10:00:00 to 10:01:30 inclusive at 1 s there are 90 + 1 = 91 rows.
TEST_F(SampexProgramTest, IntervalZeroRunsWithOneSecond) {
    ASSERT_EQ(Export({}, "0"), 0) << err_;
    EXPECT_EQ(err_, "Sampex: sampling interval 1 s\n");
    EXPECT_EQ(out_, "91 records with 2 Measuring Points each\n have been written!\n");
}

TEST(ArchwriteProgramTest, RejectsMalformedLinesAndKeepsAnExistingTable) {
    const TempDir tempDir;
    const std::filesystem::path& dir = tempDir.Path();
    ASSERT_FALSE(dir.empty());
    std::ofstream((dir / "bad.txt").string()) << "A\t20100101100000\t1\n"
                                              << "A\t2010\tx\n";
    const std::string table = (dir / "t.dbf").string();
    EXPECT_EQ(RunToEnd(ARCHWRITE_EXE, {table, "--stdin"}, InputFile{dir / "bad.txt"}, dir / "out",
                       dir / "err", 30000),
              2);
    EXPECT_NE(ReadWholeFile(dir / "err").find("line 2:"), std::string::npos);
    EXPECT_EQ(RunToEnd(ARCHWRITE_EXE, {table, "--points", "2", "--rows", "5"}, dir / "out",
                       dir / "err", 30000),
              1);
    EXPECT_EQ(RunToEnd(ARCHWRITE_EXE, {table, "--replace", "--points", "2", "--rows", "5"},
                       dir / "out", dir / "err", 30000),
              0);
    EXPECT_EQ(ReadWholeFile(dir / "out"), "archwrite: 5 entries written to " + table + "\n");
}

TEST_F(SampexProgramTest, HelpAndVersionOfSampexAndArchwrite) {
    ExpectHelpAndVersion(SAMPEX_EXE, "Sampex", "usage: Sampex --export ", dir_);
    ExpectHelpAndVersion(ARCHWRITE_EXE, "archwrite", "usage: archwrite ", dir_);
}

}  // namespace
