// Recscope run as a program on archives written by archgen; the whole output is compared.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "RecscopeCommand.h"
#include "TempDir.h"
#include "TestProcess.h"
#include "binarch/archive_format.h"

namespace {

namespace fs = std::filesystem;

// What WaitForKey prints before it waits; expected after the summary, the usage text and every
// error.
const char kPressAnyKey[] = "\nPress any key to exit.\n";

// A ring of 10 slots after 13 samples, the ring wrapped once: physical 0-2 hold logical 10-12,
// 3-9 hold 3-9; slot 6 is emptied and slot 7 holds a number that does not belong there.
const std::vector<std::string> kWrappedRing = {"--max-records", "10",
                                               "--samples",     "13",
                                               "--start",       "2010-01-01 00:00:00",
                                               "--object",      "1,TEMP,float,20,0.5",
                                               "--object",      "2,Count,unsigned,0,1,1",
                                               "--empty",       "6",
                                               "--logrec",      "7=5"};

// Tests build archives with archgen in dir_, run Recscope on them and compare its whole standard
// output.
class RecscopeTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        unsetenv("NEXA_DEBUG_FILE");  // the programs' debug file would be part of what they write
    }

    // Runs a program of the build the way a user would, with standard input at its end.
    ProgramRun Run(const std::string& program, const std::vector<std::string>& args) {
        return RunAndCapture(program, args, dir_);
    }

    std::string Archive(const std::string& name, std::vector<std::string> options) {
        std::string path = (dir_ / name).string();
        // The archive path is archgen's first argument, ahead of the options.
        options.insert(options.begin(), path);
        ProgramRun result = Run(ARCHGEN_PATH, options);
        // When archgen fails, its error text is shown with the failure.
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return path;
    }

    // Runs Recscope and checks its exit code, which never tells success from failure.
    std::string Recscope(std::vector<std::string> args) {
        ProgramRun result = Run(RECSCOPE_PATH, args);
        EXPECT_EQ(result.exitCode, 0);
        // Only standard output is returned; standard error is checked only by the tests that run
        // the program directly.
        return result.out;
    }
};

TEST_F(RecscopeTest, SummaryWaitsForAKey) {
    // The interval shows its low 32 bits: 2^32 + 60 reads as 60.
    std::string path = Archive("s.bin", {"--interval", "4294967356", "--max-records", "100",
                                         "--samples", "3", "--start", "2010-11-02 13:49:37.500"});
    // The start's fraction, .500, is not shown, since the summary prints whole seconds; the record
    // count 3 comes from the file size.
    EXPECT_EQ(Recscope({path}),
              "File:                   " + path +
                  "\n"
                  "file version:           1\n"
                  "sample interval:        60 seconds\n"
                  "act. number of records: 3\n"
                  "max. number of records: 100\n"
                  "original start time:    2010-11-02 13:49:37 (YYYY-MM-DD hh:mm:ss)\n"
                  "                        this is the time when archiving with this file was "
                  "initially started,\n"
                  "                        not the time of the first record if the ringbuffer "
                  "function has already overwritten older records!\n"
                  "\n" +
                  kPressAnyKey);
}

// Entries from 1 up to 65535 are listed only when in use; entry 7 with an empty id and entry 8
// with format 0 still count.
TEST_F(RecscopeTest, ObjectListShowsEntriesInUseUnderAnyOptionPrefix) {
    std::string path = Archive(
        "o.bin", {"--object", "1,TEMP,float", "--object", "7,,long", "--object", "8,NoFormat,0",
                  "--object", "300,Pump_Run,0x12", "--object", "65535,LAST,unsigned"});
    // Formats print as eight hex digits: named formats appear as the numbers written in the file,
    // such as 03020000 for float, and the raw 0x12 as 00000012.
    const std::string expected =
        "ObjNum\tPointId\tValueFormat\n"
        "1\t\"TEMP\"\t03020000\n"
        "7\t\"\"\t03010000\n"
        "8\t\"NoFormat\"\t00000000\n"
        "300\t\"Pump_Run\"\t00000012\n"
        "65535\t\"LAST\"\t03050000\n"
        "\n";
    // Only the text after the first character is compared, case ignored, so all four spellings
    // give the same list.
    for (const char* option : {"-objlist", "-OBJLIST", "/objlist", "xObjList"}) {
        EXPECT_EQ(Recscope({path, option}), expected) << option;
    }
}

TEST_F(RecscopeTest, RecordLayoutOfAWrappedRing) {
    std::string path = Archive("r.bin", kWrappedRing);
    // Slots 0-2 hold 10-12 and 3-5 hold 3-5. Slot 6 is empty. Slot 7 holds 5, which maps to slot
    // 5, so it is invalid and breaks the run; 8-9 resume. The logical layout lists only the valid
    // runs, by LogStart, with 10-12 last although it is physically first.
    EXPECT_EQ(Recscope({path, "-reclist"}),
              "Physical Layout:\n"
              "PhysStart\tPhysEnd\tStatus\tLogStart\tLogEnd\tNumRecords\tTimeStart\tTimeEnd\n"
              "0\t2\t\"valid\"\t10\t12\t3\t\"2010-01-01 00:10:00\"\t\"2010-01-01 00:12:00\"\n"
              "3\t5\t\"valid\"\t3\t5\t3\t\"2010-01-01 00:03:00\"\t\"2010-01-01 00:05:00\"\n"
              "6\t6\t\"empty\"\t-1\t-1\t1\t\"\"\t\"\"\n"
              "7\t7\t\"invalid\"\t5\t5\t1\t\"2010-01-01 00:05:00\"\t\"2010-01-01 00:05:00\"\n"
              "8\t9\t\"valid\"\t8\t9\t2\t\"2010-01-01 00:08:00\"\t\"2010-01-01 00:09:00\"\n"
              "\n"
              "Logical Layout:\n"
              "TimeStart\tTimeEnd\tLogStart\tLogEnd\tPhysStart\tPhysEnd\tNumRecords\n"
              "\"2010-01-01 00:03:00\"\t\"2010-01-01 00:05:00\"\t3\t5\t3\t5\t3\n"
              "\"2010-01-01 00:08:00\"\t\"2010-01-01 00:09:00\"\t8\t9\t8\t9\t2\n"
              "\"2010-01-01 00:10:00\"\t\"2010-01-01 00:12:00\"\t10\t12\t0\t2\t3\n");
}

TEST_F(RecscopeTest, EmptyRecordsAreRunsOfTheirOwn) {
    // Four samples in a file of seven slots: the last three are empty.
    std::string path = Archive("e.bin", {"--max-records", "10", "--samples", "4", "--records", "7",
                                         "--interval", "1", "--start", "2010-01-01 00:00:00"});
    // Each empty record is its own run, since -1 never follows -1. Empty runs have no times and no
    // logical entry, and with interval 1 the valid run spans 00:00:00 to 00:00:03.
    EXPECT_EQ(Recscope({path, "-reclist"}),
              "Physical Layout:\n"
              "PhysStart\tPhysEnd\tStatus\tLogStart\tLogEnd\tNumRecords\tTimeStart\tTimeEnd\n"
              "0\t3\t\"valid\"\t0\t3\t4\t\"2010-01-01 00:00:00\"\t\"2010-01-01 00:00:03\"\n"
              "4\t4\t\"empty\"\t-1\t-1\t1\t\"\"\t\"\"\n"
              "5\t5\t\"empty\"\t-1\t-1\t1\t\"\"\t\"\"\n"
              "6\t6\t\"empty\"\t-1\t-1\t1\t\"\"\t\"\"\n"
              "\n"
              "Logical Layout:\n"
              "TimeStart\tTimeEnd\tLogStart\tLogEnd\tPhysStart\tPhysEnd\tNumRecords\n"
              "\"2010-01-01 00:00:00\"\t\"2010-01-01 00:00:03\"\t0\t3\t0\t3\t4\n");
}

TEST_F(RecscopeTest, ObjectHistoryEmptyRecordsFirstPointIdIgnoresCase) {
    // Both histories read the same ten records sorted by logical number, whatever their status, so
    // the invalid physical 7 appears beside physical 5. TEMP's values rise by 0.5 per logical
    // number from 21.5 at logical 3.
    std::string path = Archive("h.bin", kWrappedRing);
    // The empty record dates one interval before the start; physical 3..5 and 7 both hold 5.
    EXPECT_EQ(Recscope({path, "-obj", "temp"}),
              "Time\tValue\tStatus\n"
              "\"2009-12-31 23:59:00\"\t0.000000\t0\n"
              "\"2010-01-01 00:03:00\"\t21.500000\t0\n"
              "\"2010-01-01 00:04:00\"\t22.000000\t0\n"
              "\"2010-01-01 00:05:00\"\t22.500000\t0\n"
              "\"2010-01-01 00:05:00\"\t22.500000\t0\n"
              "\"2010-01-01 00:08:00\"\t24.000000\t0\n"
              "\"2010-01-01 00:09:00\"\t24.500000\t0\n"
              "\"2010-01-01 00:10:00\"\t25.000000\t0\n"
              "\"2010-01-01 00:11:00\"\t25.500000\t0\n"
              "\"2010-01-01 00:12:00\"\t26.000000\t0\n");
    // The option matches case-insensitively as well. Count's status column shows 1 where TEMP's
    // shows 0, and the empty record's slot reads as 0 in both.
    EXPECT_EQ(Recscope({path, "-OBJ", "count"}),
              "Time\tValue\tStatus\n"
              "\"2009-12-31 23:59:00\"\t0.000000\t0\n"
              "\"2010-01-01 00:03:00\"\t3.000000\t1\n"
              "\"2010-01-01 00:04:00\"\t4.000000\t1\n"
              "\"2010-01-01 00:05:00\"\t5.000000\t1\n"
              "\"2010-01-01 00:05:00\"\t5.000000\t1\n"
              "\"2010-01-01 00:08:00\"\t8.000000\t1\n"
              "\"2010-01-01 00:09:00\"\t9.000000\t1\n"
              "\"2010-01-01 00:10:00\"\t10.000000\t1\n"
              "\"2010-01-01 00:11:00\"\t11.000000\t1\n"
              "\"2010-01-01 00:12:00\"\t12.000000\t1\n");
    // A point id with extra letters is no match, because the lengths must be equal.
    EXPECT_EQ(Recscope({path, "-obj", "TEMPX"}), "object not found in archive\n");
}

TEST_F(RecscopeTest, TimeSlice) {
    // 150 samples in 100 slots: slot 20 holds logical 120, slot 0 holds 100.
    std::string path =
        Archive("t.bin", {"--max-records", "100", "--samples", "150", "--start",
                          "2010-01-01 00:00:00", "--object", "1,Level,long,1000,-1,3", "--object",
                          "5,Big,unsigned", "--raw", "5,0xFFFFFFFF", "--object", "9,Odd,0x12,7"});
    // Builds the expected slice for a found time and a Level value. Big's all-ones raw value reads
    // as 4294967295 unsigned, and Odd's unknown format 0x12 reads as 0.
    auto slice = [](const char* pszFound, const char* pszLevel) {
        return std::string("Time found: ") + pszFound +
               "\n"
               "ObjNum\tPointId\tValueFormat\tValue\tStatus\n"
               "1\t\"Level\"\t03010000\t" +
               pszLevel +
               "\t3\n"
               "5\t\"Big\"\t03050000\t4294967295.000000\t0\n"
               "9\t\"Odd\"\t00000012\t0.000000\t0\n"
               "\n";
    };
    // 02:00:30 is 7230 seconds after the start, 120 intervals, slot 20, which holds logical 120 at
    // 02:00:00, so the time found lies before the one asked. Level shows 880 at logical 120 and
    // 900 at logical 100. A time before the start, and text that is not a time, both end in no
    // record.
    const struct {
        const char* pszRequest;
        std::string expected;
    } cases[] = {
        {"2010-01-01 02:00:30", slice("2010-01-01 02:00:00", "880.000000")},
        {"2010-01-01-02:00:30", slice("2010-01-01 02:00:00", "880.000000")},
        // Midnight: the slot of logical 0 now holds the newer logical 100.
        {"2010-01-01", slice("2010-01-01 01:40:00", "900.000000")},
        {"2009-12-31 23:59:59", "no records available\n"},
        {"not a time", "no records available\n"},
    };
    // Each request runs Recscope anew.
    for (const auto& c : cases) {
        EXPECT_EQ(Recscope({path, "-time", c.pszRequest}), c.expected) << c.pszRequest;
    }
}

TEST_F(RecscopeTest, TimeBehindTheLastRecordHasNoRecord) {
    std::string path = Archive("b.bin", {"--max-records", "100", "--samples", "5", "--start",
                                         "2010-01-01 00:00:00", "--object", "1,A,long"});
    // Five samples fill slots 0-4. 00:04:59 falls in slot 4, logical 4 at 00:04:00, while 00:05:00
    // falls in slot 5: inside the ring of 100 but past the file's five records.
    EXPECT_EQ(Recscope({path, "-time", "2010-01-01 00:04:59"}).substr(0, 32),
              "Time found: 2010-01-01 00:04:00\n");
    EXPECT_EQ(Recscope({path, "-time", "2010-01-01 00:05:00"}), "no records available\n");
}

// The header holds interval 0 and ring size 0. GetRecordStatus takes no remainder by 0, so both
// records are invalid, and PrintTimeSlice divides by neither, so no slice is found.
TEST_F(RecscopeTest, HeaderWithoutIntervalOrRingSizeIsNotDividedBy) {
    std::string path = Archive(
        "z.bin", {"--interval", "0", "--max-records", "0", "--records", "2", "--logrec", "0=0",
                  "--logrec", "1=1", "--start", "2010-01-01 00:00:00", "--object", "1,A,long"});
    // No slot belongs to a ring without slots.
    EXPECT_EQ(Recscope({path, "-reclist"}),
              "Physical Layout:\n"
              "PhysStart\tPhysEnd\tStatus\tLogStart\tLogEnd\tNumRecords\tTimeStart\tTimeEnd\n"
              "0\t1\t\"invalid\"\t0\t1\t2\t\"2010-01-01 00:00:00\"\t\"2010-01-01 00:00:00\"\n"
              "\n"
              "Logical Layout:\n"
              "TimeStart\tTimeEnd\tLogStart\tLogEnd\tPhysStart\tPhysEnd\tNumRecords\n");
    EXPECT_EQ(Recscope({path, "-time", "2010-01-01 00:00:00"}), "no records available\n");
}

// Each bad form leaves the action Usage. The file does not exist, so output without "Cannot open
// file" shows that it was never opened.
TEST_F(RecscopeTest, BadCommandLinesPrintTheUsageWithoutOpeningTheFile) {
    // Anchors the beginning of the usage text before it serves as the expected output.
    ASSERT_EQ(std::string(kRecscopeUsage)
                  .rfind("usage: Recscope <arch-file> [-objlist|-reclist|-obj <pointid>|-time ", 0),
              0u);
    const std::string missing = (dir_ / "missing.bin").string();
    // {} is a run without arguments. "objlist" loses its "o" to the skipped first character and
    // matches nothing. "-obj" and "-time" lack their argument, "" fails the empty check, and the
    // last two have one argument too many.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {missing, "objlist"},
        {missing, "-obj"},
        {missing, "-time"},
        {missing, "-objlist", "x"},
        {missing, "-bogus"},
        {missing, ""},
        {missing, "-obj", "A", "B"},
    };
    for (const auto& args : cases) {
        // Usage waits for a key, so the wait text follows it.
        EXPECT_EQ(Recscope(args), std::string(kRecscopeUsage) + kPressAnyKey)
            << (args.size() > 1 ? args[1] : "(no arguments)");
    }
}

// With only header and directory there are 0 records, and every record report prints the guard
// message.
TEST_F(RecscopeTest, RecordCountsFromTheFileSize) {
    std::string empty = Archive("0.bin", {"--max-records", "10"});
    EXPECT_NE(Recscope({empty}).find("act. number of records: 0\n"), std::string::npos);
    EXPECT_EQ(Recscope({empty, "-reclist"}), "no records available\n");
    EXPECT_EQ(Recscope({empty, "-obj", "A"}), "no records available\n");
    EXPECT_EQ(Recscope({empty, "-time", "2010-01-01 00:00:00"}), "no records available\n");

    // One and a half records count as one.
    std::string half =
        Archive("h.bin", {"--samples", "2", "--size",
                          std::to_string(binarch::RecordOffset(1) + binarch::kRecordSize / 2)});
    // All of record 0 plus half of record 1: the truncating division counts 1.
    EXPECT_NE(Recscope({half}).find("act. number of records: 1\n"), std::string::npos);
}

// Each error ends the run with its message on standard output and then the wait, while the exit
// code stays 0.
TEST_F(RecscopeTest, ErrorsEndInTheirMessageAndTheWait) {
    // A version-2 header fails the check in Open before any report, for the summary and the record
    // list alike.
    std::string v2 = Archive("v2.bin", {"--version", "2", "--samples", "1"});
    // 1000 bytes end inside header and directory, so Open's single read comes up short.
    std::string shortFile = Archive("short.bin", {"--size", "1000"});
    const struct {
        std::vector<std::string> args;
        std::string expected;
    } cases[] = {
        {{v2}, "incompatible version in archive file: expected:1 found:2 "},
        {{v2, "-reclist"}, "incompatible version in archive file: expected:1 found:2 "},
        {{shortFile, "-objlist"}, "ReadFile failed"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Recscope(c.args), c.expected + kPressAnyKey) << c.args[0];
    }
}

// Help and release answer at once on standard output, without the wait for a key.
TEST_F(RecscopeTest, HelpAndVersionAnswerWithoutWaiting) {
    // The help words and --version are handled in main before parsing, so there is no wait and
    // nothing on standard error.
    const struct {
        const char* arg;
        std::string out;
    } cases[] = {
        {"--help", kRecscopeUsage},
        {"-h", kRecscopeUsage},
        {"--version", "Recscope (TESSERA suite) "},
    };
    for (const auto& c : cases) {
        ProgramRun result = Run(RECSCOPE_PATH, {c.arg});
        EXPECT_EQ(result.exitCode, 0) << c.arg;
        // Compared as a prefix, since the version output continues after the text given here.
        EXPECT_EQ(result.out.rfind(c.out, 0), 0u) << c.arg << ": " << result.out;
        EXPECT_EQ(result.out.find("Press any key"), std::string::npos) << c.arg;
        EXPECT_EQ(result.err, "") << c.arg;
    }
}

// Errors raised through the alert report the memory state on standard error, so that standard
// output holds only the program's own text.
TEST_F(RecscopeTest, FileThatCannotBeOpenedIsReportedAfterTheAlert) {
    // Three causes of a failed open: a missing path, a file another process holds with an
    // exclusive flock, and a directory.
    const std::string missing = (dir_ / "missing.bin").string();
    std::string held = Archive("held.bin", {"--samples", "1"});
    int fd = open(held.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);  // as the archive writer holds it
    const struct {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{missing}, "No such file or directory"},
        {{missing, "-reclist"}, "No such file or directory"},
        {{held, "-objlist"},
         "a writer holds it locked (the archive is being written, by process " +
             std::to_string(getpid()) + ")"},
        {{dir_.string(), "-objlist"}, "it is a directory"},
    };
    for (const auto& [args, reason] : cases) {
        ProgramRun result = Run(RECSCOPE_PATH, args);
        // Standard output holds only the thrown message and the wait; the reason line that Open
        // prints goes to standard error with the memory report.
        const std::string tail = "Cannot open file " + args[0] + kPressAnyKey;
        EXPECT_EQ(result.out, tail) << result.out;
        EXPECT_NE(result.err.find("\nMemory State:\nTotal memory : "), std::string::npos)
            << result.err;
        EXPECT_NE(result.err.find("Cannot open file " + args[0]), std::string::npos);
        EXPECT_NE(result.err.find("Recscope: cannot open " + args[0] + ": " + reason),
                  std::string::npos)
            << result.err;
    }
    // The lock is held until every case has run.
    close(fd);
}

}  // namespace
