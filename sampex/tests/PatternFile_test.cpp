// Pattern files as the headless export reads them: the saved text form and the older binary list.
#include "PatternFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TempDir.h"

namespace {

// Writes the bytes in binary as p.pat and reads them back. The expected result is checked, and the
// problem text is printed when it differs.
class PatternFileTest : public TempDirTest {
protected:
    PatternFileContents Read(const std::string& bytes, bool ok = true) {
        const std::string path = (dir_ / "p.pat").string();
        std::ofstream(path, std::ios::binary) << bytes;
        PatternFileContents contents;
        std::string problem;
        EXPECT_EQ(ReadPatternFile(path, contents, problem), ok) << problem;
        return contents;
    }
};

// Lines end in CR CR LF, and an empty line is skipped. Trailing blanks inside an id are kept, and
// a last line without an end is still read. Each entry gets the "00\t" prefix.
TEST_F(PatternFileTest, SavedLinesBecomeNumberedEntries) {
    const PatternFileContents contents =
        Read("TANK1\t12\tLevel\r\r\n\r\r\nPUMP 2  \t13\tSpeed, \"rpm\"\r\r\nLAST\t14\tno end");
    EXPECT_EQ(contents.vecEntries,
              (std::vector<std::string>{"00\tTANK1\t12\tLevel", "00\tPUMP 2  \t13\tSpeed, \"rpm\"",
                                        "00\tLAST\t14\tno end"}));
    EXPECT_FALSE(contents.bLimitReached);
}

// 251 lines exceed the limit, so reading stops at kMaxPatternEntries and flags it.
TEST_F(PatternFileTest, StopsAtTheLimitOfEntries) {
    std::string bytes;
    for (int i = 0; i < 251; ++i) bytes += "P" + std::to_string(i) + "\t1\t\r\r\n";
    const PatternFileContents contents = Read(bytes);
    EXPECT_EQ(contents.vecEntries.size(), kMaxPatternEntries);
    EXPECT_TRUE(contents.bLimitReached);
}

TEST_F(PatternFileTest, OlderBinaryListGivesItsPointIds) {
    // The first line is one TAB; the bytes are read again as a list of "number TAB point id".
    std::string bytes("\x09\x0A", 2);
    std::string strings;
    // Each string is one length byte followed by "7\tP<i>". Only the point id reaches the entry,
    // and the other fields stay empty.
    for (int i = 0; i < 0x0A09; ++i) {
        const std::string text = "7\tP" + std::to_string(i);
        strings += static_cast<char>(text.size()) + text;
    }
    const PatternFileContents contents = Read(bytes + strings);
    ASSERT_EQ(contents.vecEntries.size(), kMaxPatternEntries);
    EXPECT_EQ(contents.vecEntries[0], "00\tP0\t\t");
    EXPECT_EQ(contents.vecEntries[1], "00\tP1\t\t");

    // A list cut to 20 bytes must fail.
    Read(bytes + strings.substr(0, 20), false);
}

// Each written line ends in CR CR LF. Reading the file again in text mode turns CR LF into LF and
// leaves one CR per line. A missing directory fails both the write and the read.
TEST_F(PatternFileTest, WrittenLinesEndInCrCrLfAndReadBackAsTextModeLines) {
    const std::string path = (dir_ / "w.pat").string();
    ASSERT_TRUE(WritePatternFile(path, {"TANK1\t12\tLevel", "PUMP\t13\t"}));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "TANK1\t12\tLevel\r\r\nPUMP\t13\t\r\r\n");

    // CR LF reads as LF: each saved line keeps one CR.
    PatternFileData data;
    ASSERT_EQ(ReadPatternFileData(path, data), PatternFileStatus::Read);
    EXPECT_FALSE(data.bLegacy);
    EXPECT_EQ(data.vecLines, (std::vector<std::string>{"TANK1\t12\tLevel\r", "PUMP\t13\t\r"}));

    EXPECT_FALSE(WritePatternFile((dir_ / "no" / "w.pat").string(), {"X"}));
    EXPECT_EQ(ReadPatternFileData((dir_ / "no" / "w.pat").string(), data),
              PatternFileStatus::Unreadable);
}

// The problem text must name the file.
TEST_F(PatternFileTest, MissingFileIsAProblem) {
    PatternFileContents contents;
    std::string problem;
    EXPECT_FALSE(ReadPatternFile((dir_ / "none.pat").string(), contents, problem));
    EXPECT_NE(problem.find("none.pat"), std::string::npos);
}

}  // namespace
