/*
 * Tests debug output to a file. OpenDebugEx reads a size limit from the named environment variable
 * and, when that is a positive number, creates a file with the last part of the given name inside
 * the folder taken from KRLOGFILEDIR. After that, each _DebugOutput line carries a prefix with
 * time, process, thread and errno. The fixture gives every test its own temporary folder and
 * clears both variables afterwards. The remaining tests cover wrapping at the limit, scope and
 * assertion lines, KrThrow's log and cut text, the switch being off, and the trimmed error text of
 * KrDebugOutput.
 */
#include "kr/KrDebugOutput.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "PoolReserved.h"
#include "TempDir.h"
#include "kr/KrAssert.h"
#include "kr/KrDebugScope.h"
#include "kr/KrThrow.h"

namespace {

namespace fs = std::filesystem;

// Debug files go to a folder of the test's own; the variables are set for this process only.
class KrDebugFileTest : public PoolReserved {
protected:
    // If TempDir could not create its folder, the assert ends the test before any file is opened.
    // The overwrite flag 1 replaces any value the process inherited.
    void SetUp() override {
        ASSERT_FALSE(_dir.empty()) << "no temporary folder";
        setenv("KRLOGFILEDIR", _dir.c_str(), 1);
    }
    // Unsetting both variables means a later test in the same process starts with the debug switch
    // off unless it sets the variable itself.
    void TearDown() override {
        unsetenv("KRLOGFILEDIR");
        unsetenv("NEXA_DEBUG_FILE");
    }
    // Returns the file split at line feeds, without them. A missing file gives an empty vector,
    // because the first getline already fails.
    std::vector<std::string> Lines(const char* pszName) const {
        std::ifstream file(_dir / pszName);
        std::vector<std::string> vecLines;
        for (std::string strLine; std::getline(file, strLine);) vecLines.push_back(strLine);
        return vecLines;
    }
    // Returns the raw bytes, line feeds included, for checks on exact "\n" endings and on the file
    // size.
    std::string Content(const char* pszName) const {
        std::ifstream file(_dir / pszName);
        std::stringstream ss;
        ss << file.rdbuf();
        return ss.str();
    }

    // _tempDir must stay declared before _dir. Members are initialised in declaration order, so
    // _dir reads Path() of a TempDir that is already constructed.
    TempDir _tempDir{"krdebug_"};
    const fs::path _dir = _tempDir.Path();
};

TEST_F(KrDebugFileTest, OpenWritesHeaderAndLinesCarryThePrefix) {
    // A limit of 100000 bytes is far above what these few lines need, so no wrap can happen here.
    setenv("NEXA_DEBUG_FILE", "100000", 1);
    ASSERT_TRUE(OpenDebugEx("some/dir/Recscope.err", "NEXA_DEBUG_FILE"));
    errno = 13;
    // Passing a file and line number puts "KrTime(1184): " in front of the usual prefix, as
    // checked for vecLines[4].
    EXPECT_GT(_DebugOutput("stBufLen >= 18", "KrTime", 1184), 0u);
    EXPECT_EQ(errno, 13);
    _DebugOutput("ends with its own line feed\n");
    // A null message is not skipped; it is logged as a fixed text (vecLines[6]).
    _DebugOutput(nullptr);
    // %I64d must print a full 64-bit value; 12345678901 does not fit in 32 bits.
    _DebugOutputFormat("value %I64d", INT64_C(12345678901));

    const std::vector<std::string> vecLines = Lines("Recscope.err");
    ASSERT_EQ(vecLines.size(), 8u);
    const std::string strStars(70, '*');
    // The prefix is a decimal number with a fractional part, a 17-digit timestamp, process and
    // thread ids in lower-case hex, errno in decimal, and then ": ".
    const std::string kPrefix = R"(\d+\.\d* \d{17} P=[0-9a-f]+ T=[0-9a-f]+ E=\d+: )";
    EXPECT_TRUE(std::regex_match(vecLines[0], std::regex(kPrefix + std::string(R"(\*{70})"))));
    EXPECT_TRUE(std::regex_match(vecLines[1], std::regex(kPrefix + R"(\d{17})")));
    // The header keeps the name exactly as passed, directories included, although the file itself
    // lies in the KRLOGFILEDIR folder.
    EXPECT_TRUE(std::regex_match(vecLines[2], std::regex(kPrefix + "some/dir/Recscope.err")));
    char szPid[16];
    // The process id is formatted in hex so that the P= field can be matched exactly for this
    // process.
    snprintf(szPid, sizeof szPid, "%x", static_cast<unsigned>(getpid()));
    EXPECT_TRUE(std::regex_match(
        vecLines[4], std::regex(R"(KrTime\(1184\): \d+\.\d* \d{17} P=)" + std::string(szPid) +
                                R"( T=[0-9a-f]+ E=13: stBufLen >= 18)")))
        << vecLines[4];
    EXPECT_TRUE(std::regex_match(vecLines[5], std::regex(kPrefix + "ends with its own line feed")));
    EXPECT_TRUE(std::regex_match(
        vecLines[6], std::regex(kPrefix + "DebugOutput called with NULL-pointer message")));
    EXPECT_TRUE(std::regex_match(vecLines[7], std::regex(kPrefix + "value 12345678901")));
    // With a file open, commit returns 0; DebugSwitchTest shows -1 when no file is open.
    EXPECT_EQ(KrDebugCommit(), 0);
}

TEST_F(KrDebugFileTest, LineThatWouldPassTheLimitWrapsToOffsetZero) {
    // A limit of 1000 bytes is small enough that these 30 lines must wrap at least once.
    setenv("NEXA_DEBUG_FILE", "1000", 1);
    ASSERT_TRUE(OpenDebugEx("wrap.err", "NEXA_DEBUG_FILE"));
    const std::string strPad(60, '.');
    // Each message is "100" to "129" followed by 60 dots, 63 characters. The messages alone come
    // to 30 × 63 = 1890 bytes, well past the limit.
    for (int i = 0; i < 30; ++i) _DebugOutput((std::to_string(100 + i) + strPad).c_str());

    const std::string strContent = Content("wrap.err");
    // A line that would pass the limit is written at offset 0 instead, so the file never grows
    // beyond 1000 bytes.
    EXPECT_LE(strContent.size(), 1000u);
    // Lines written since the last wrap follow each other from offset 0; the file is not
    // shortened, so behind them older lines may remain.
    const std::vector<std::string> vecLines = Lines("wrap.err");
    // Find the line that holds the newest message, "129"; everything before it was written after
    // the last wrap.
    size_t stLast = 0;
    while (stLast < vecLines.size() && vecLines[stLast].find("129" + strPad) == std::string::npos)
        ++stLast;
    ASSERT_LT(stLast, vecLines.size());
    for (size_t i = 0; i <= stLast; ++i) {
        const std::string strNumber = std::to_string(129 - stLast + i);
        EXPECT_NE(vecLines[i].find(": " + strNumber + strPad), std::string::npos) << vecLines[i];
    }
}

TEST_F(KrDebugFileTest, ScopeAndAssertLines) {
    setenv("NEXA_DEBUG_FILE", "100000", 1);
    ASSERT_TRUE(OpenDebugEx("scope.err", "NEXA_DEBUG_FILE"));
    { const KrDebugScope scope(std::string(100, 'n').c_str(), "scope.cpp", 7); }
    // A false condition makes KR_ASSERT_AT return false and log the condition text under the given
    // file and line.
    EXPECT_FALSE(KR_ASSERT_AT(1 + 1 == 3, "ostr", 355));
    const std::vector<std::string> vecLines = Lines("scope.err");
    // Seven lines: four header lines, the opening and closing scope lines, and the assertion line.
    ASSERT_EQ(vecLines.size(), 7u);
    const std::string strName(79, 'n');
    EXPECT_TRUE(
        std::regex_search(vecLines[4], std::regex("^scope.cpp\\(7\\): .*: " + strName + " \\{$")));
    EXPECT_TRUE(
        std::regex_search(vecLines[5], std::regex("^scope.cpp\\(7\\): .*: " + strName + " \\}$")));
    EXPECT_TRUE(std::regex_search(vecLines[6], std::regex(R"(^ostr\(355\): .*: 1 \+ 1 == 3$)")));
}

TEST_F(KrDebugFileTest, ThrowLogsReportsAndThrowsTheCutText) {
    setenv("NEXA_DEBUG_FILE", "100000", 1);
    ASSERT_TRUE(OpenDebugEx("throw.err", "NEXA_DEBUG_FILE"));
    // The message is 308 characters long, so it is longer than the 255 characters that the KrError
    // keeps.
    const std::string strLong = "failure " + std::string(300, 'x');
    try {
        // KrThrow never returns normally; the FAIL only runs if it does.
        KrThrow(strLong.c_str());
        FAIL() << "KrThrow returned";
    } catch (const KrError& error) {
        EXPECT_EQ(std::string(error), strLong.substr(0, 255));
    }
    const std::string strContent = Content("throw.err");
    // Before throwing, KrThrow logs a banner line, the full text and a memory state report.
    EXPECT_NE(strContent.find(": *********************KrThrow**************************\n"),
              std::string::npos);
    EXPECT_NE(strContent.find(": " + strLong + "\n"), std::string::npos);
    EXPECT_NE(strContent.find(": Memory State:\n"), std::string::npos);
}

using DebugSwitchTest = FreshProcess;

// Runs in a fresh process. With the variable unset, and with each of the values tried here,
// OpenDebugEx fails; output then returns 0, commit returns -1, and no file is created.
TEST_F(DebugSwitchTest, VariableUnsetZeroOrNotANumberMeansNoFile) {
    EXPECT_FRESH_PROCESS_OK({
        // In a scope of its own: the fresh process ends without unwinding.
        {
            const TempDir tempDir("krswitch_");
            const fs::path& dir = tempDir.Path();
            FRESH_REQUIRE(!dir.empty());
            setenv("KRLOGFILEDIR", dir.c_str(), 1);
            unsetenv("NEXA_DEBUG_FILE");
            FRESH_REQUIRE(!OpenDebugEx("off.err", "NEXA_DEBUG_FILE"));
            for (const char* pszValue : {"0", "abc", "-5", ""}) {
        // "0", a non-number, a negative number and the empty string all count as off, the same as
        // an unset variable.
        setenv("NEXA_DEBUG_FILE", pszValue, 1);
        FRESH_REQUIRE(!OpenDebugEx("off.err", "NEXA_DEBUG_FILE"));
            }
            FRESH_REQUIRE(_DebugOutput("nothing") == 0);
            FRESH_REQUIRE(KrDebugCommit() == -1);
            FRESH_REQUIRE(!fs::exists(dir / "off.err"));
}
}  // namespace
);
}

TEST(KrErrorOutputTest, KeepsTheLastCharactersByTheTrimmingRule) {
    KrDebugOutput output;
    const std::string strFirst(8148, 'a');
    // Each entry is the message followed by "\r\n", so 8148 characters become 8150.
    output._ErrorOutputToWnd(strFirst.c_str(), nullptr, 0);
    ASSERT_EQ(output.GetErrorText().size(), 8150u);

    // A 100-character line adds 102 characters with its "\r\n". Exactly 102 characters are dropped
    // from the front, so the text stays at 8150. The "src" and 1 passed with it do not appear in
    // the text.
    const std::string strLine = "b" + std::string(99, 'c');
    output._ErrorOutputToWnd(strLine.c_str(), "src", 1);
    const std::string strText = output.GetErrorText();
    EXPECT_EQ(strText, std::string(8148 - 102, 'a') + "\r\n" + strLine + "\r\n");

    const std::string strHuge(9000, 'h');
    // A 9002-character entry is longer than what is kept. Only its last 8189 'h' characters and
    // the "\r\n" remain, 8191 in all, and the earlier text is gone.
    output._ErrorOutputToWnd(strHuge.c_str(), nullptr, 0);
    EXPECT_EQ(output.GetErrorText(), std::string(8189, 'h') + "\r\n");
}

}  // namespace
