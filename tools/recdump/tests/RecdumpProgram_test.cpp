// recdump as a program: its whole output and exit code for a good file, a damaged one, files it
// cannot read and wrong command lines.
#include <gtest/gtest.h>

#include <fstream>

#include "HelpAndVersion.h"
#include "TempDir.h"
#include "TestProcess.h"

namespace {

class RecdumpProgram : public TempDirTest {
protected:
    // Writes the bytes unchanged in binary mode into the test's folder and returns the full path,
    // which the expected error messages then contain.
    std::string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
        return (dir_ / name).string();
    }
    // Runs recdump with the test's folder as working directory and captures its exit code,
    // standard output and standard error.
    ProgramRun Run(const std::vector<std::string>& args) {
        return RunAndCapture(RECDUMP_EXE, args, dir_);
    }
};

// Text, a sent telegram with a tick, then a received one with an error word.
const std::string kRecording = std::string(
    "\n\r--- recorder start"
    "\x12\x00\x00\x39\x30\x00\x00\x01\x03\x00\x00\x00"
    "\x05\x01\x00\x00\x00\x00"
    "\x10\x00\x01\x00\x00\x00\x00\x00\x09\x01\x80\x11"
    "\x02\x01\x80\x11",
    54);

// The file holds 20 bytes of text, then an 18-byte sent record whose tick bytes 39 30 00 00 read
// little-endian as 12345, then a 16-byte received record whose error flag makes its last two data
// bytes 80 11 the error word, which leaves 02 01 as its telegram.
TEST_F(RecdumpProgram, PrintsEveryRecordAndTextRun) {
    const ProgramRun run = Run({Write("BUSGATE.REC", kRecording)});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out,
              "text \"\\n\\r--- recorder start\"\n"
              "12345 bus1 tx sap 3 05 01 00 00 00 00\n"
              "00000 bus0 rx sap 9 02 01 error 80 11\n");
    EXPECT_EQ(run.err, "");
}

// Dropping the last byte cuts the second record short: it starts at offset 38 (20 bytes of text
// plus the 18-byte first record) and needs 16 bytes, but only 15 remain, so exit 3 follows the two
// lines before it.
TEST_F(RecdumpProgram, ADamagedRecordEndsWithItsOffsetAfterTheLinesBefore) {
    const std::string file = Write("cut.rec", kRecording.substr(0, kRecording.size() - 1));
    const ProgramRun run = Run({file});
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_EQ(run.out,
              "text \"\\n\\r--- recorder start\"\n"
              "12345 bus1 tx sap 3 05 01 00 00 00 00\n");
    EXPECT_EQ(run.err, "recdump: " + file +
                           ": damaged record at offset 38: record of 16 bytes, 15 left in the "
                           "file\n");
}

// A missing file and the folder itself give exit 1 with the reason after the path; no argument,
// two files or an unknown option give exit 2 with the usage text. Every case must leave standard
// output empty.
TEST_F(RecdumpProgram, UnreadableFilesAndWrongCommandLines) {
    const std::string good = Write("good.rec", kRecording);
    const struct {
        std::vector<std::string> args;
        int nExit;
        std::string errStart;
    } kCases[] = {
        {{(dir_ / "missing.rec").string()},
         1,
         "recdump: " + (dir_ / "missing.rec").string() + ": No such file or directory\n"},
        {{dir_.string()}, 1, "recdump: " + dir_.string() + ": is a folder\n"},
        {{}, 2, "Usage: recdump "},
        {{good, good}, 2, "Usage: recdump "},
        {{"--all", good}, 2, "Usage: recdump "},
    };
    for (const auto& c : kCases) {
        const ProgramRun run = Run(c.args);
        EXPECT_EQ(run.exitCode, c.nExit) << ::testing::PrintToString(c.args);
        // rfind from position 0 can match only at the very start, so the result is 0 just when
        // standard error begins with the expected text.
        EXPECT_EQ(run.err.rfind(c.errStart, 0), 0u) << run.err;
        EXPECT_EQ(run.out, "");
    }
    ExpectHelpAndVersion(RECDUMP_EXE, "recdump", "Usage: recdump ", dir_);
}

}  // namespace
