// The report of engine errors in the error output and the table of their descriptions.
#include "kr/KrpDatabaseError.h"

#include <gtest/gtest.h>

#include <string>

#include "kr/KrpBase.h"
#include "krpbase_fixture.h"
#include "platform/system_error.h"
#include "xbase/xbase_api.h"

namespace {

using KrpDatabaseErrorTest = KrpBaseTest;

// One line each for: the heading, the code, the description, the second argument, the file, the
// function and the last system error. A null part is left out. A description from the table
// already ends in "\r\n", which leaves a blank line after it.
TEST_F(KrpDatabaseErrorTest, WritesEachPartOfAReportAsALineOfItsOwn) {
    // A zero-initialized CODE4 is enough for the hook.
    CODE4 code4{};
    // This value appears on the closing "GetLastError" line.
    plat::SetLastError(2);
    DatabaseErrorHook(&code4, -310, 7, "/data/ARCHIV.cdx", nullptr, "KrpTableBase::Init()");
    EXPECT_EQ(NewErrorText(),
              "Datenbank-Fehler:\r\n"
              "-310\r\n"
              "Not a Correct Index File:\r\n\r\n"
              "7\r\n"
              "/data/ARCHIV.cdx\r\n"
              "KrpTableBase::Init()\r\n"
              "GetLastError: 2\r\n");

    plat::SetLastError(0);
    // With every text part null, only the heading, the code, the unknown-code text, the -1 and the
    // last error are left. The unknown-code text has no line ending of its own.
    DatabaseErrorHook(&code4, -4711, -1, nullptr, nullptr, nullptr);
    EXPECT_EQ(NewErrorText(),
              "Datenbank-Fehler:\r\n-4711\r\n***Unknown Error***\r\n-1\r\nGetLastError: 0\r\n");
}

// Codes from the table come with a trailing "\r\n". Any other code, including 0 and positive ones,
// gives "***Unknown Error***" with no line ending.
TEST_F(KrpDatabaseErrorTest, DescribesTheCodesOfTheTableOnly) {
    const struct {
        long lCode;
        const char* pszText;
    } kaCases[] = {
        {-10, "Closing File:\r\n"},
        {-64, "File Find Error Opening File\r\n"},
        {-1400, "xBase Capabilities Exceeded (system maxed out):\r\n"},
        {-2120, "Catalog Failure:\r\n"},
        {-65, "***Unknown Error***"},
        {0, "***Unknown Error***"},
        {310, "***Unknown Error***"},
    };
    for (const auto& c : kaCases) EXPECT_STREQ(KrpErrorText(c.lCode), c.pszText) << c.lCode;
}

// Every error the engine can report must reach the output with its description, the same text
// the engine gives for it.
TEST_F(KrpDatabaseErrorTest, DescribesEveryEngineErrorAsTheEngineDoes) {
    using namespace xbase;
    constexpr int kanEngineErrors[] = {
        kErrClosing,         kErrCreating,         kErrFileLength,        kErrSetFileLength,
        kErrLocking,         kErrOpening,          kErrPermission,        kErrAccess,
        kErrHandleCount,     kErrFileFind,         kErrDuplicateInstance, kErrReading,
        kErrRemoving,        kErrRenaming,         kErrUnlocking,         kErrWriting,
        kErrNotDataFile,     kErrFieldName,        kErrFieldType,         kErrRecordLength,
        kErrAppendPastEnd,   kErrSeeking,          kErrTagEntry,          kErrNotIndexFile,
        kErrTagName,         kErrUniqueKey,        kErrTagInfo,           kErrCommaExpected,
        kErrIncomplete,      kErrDataName,         kErrIifLength,         kErrConstantParameter,
        kErrParameterCount,  kErrOverflow,         kErrRightMissing,      kErrTypeSub,
        kErrUnknownFunction, kErrUnknownOperator,  kErrUnknownValue,      kErrUnterminated,
        kErrTagExpression,   kErrUnexpectedInfo,   kErrOutOfMemory,       kErrParameter,
        kErrNullParameter,   kErrUnexpectedResult, kErrStructure,         kErrUnsupported,
        kErrVersion,         kErrMemoCorrupt,      kErrMemoCreate,
    };
    for (const int nCode : kanEngineErrors) {
        // The expected text is the engine's own, looked up with a null CODE4, plus the line ending
        // the table adds.
        EXPECT_EQ(KrpErrorText(nCode), std::string(error4text(nullptr, nCode)) + "\r\n") << nCode;
    }
}

// Through the engine: an opened database reports the engine's errors in the error output, while
// a missing table is no error at all.
TEST_F(KrpDatabaseErrorTest, AnOpenDatabaseReportsEngineErrorsButNotMissingTables) {
    KrpBase base;
    // Opened read-only (fourth argument true), so the later d4create must fail.
    ASSERT_TRUE(base.Open("REPORT", _dir.c_str(), false, true));
    const std::string strPath = Dir() + "EVENTS";

    // A missing table makes d4open return null but writes no report.
    EXPECT_EQ(d4open(base.GetCode4(), strPath.c_str()), nullptr);
    EXPECT_EQ(NewErrorText(), "");

    const FIELD4INFO aFields[] = {{"TEXT", 'C', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};
    EXPECT_EQ(d4create(base.GetCode4(), strPath.c_str(), aFields, nullptr), nullptr);
    // The report's fifth part is "read-only". The last error value after it is not fixed, so only
    // the head and the closing "\r\n" are checked.
    const std::string strReport = NewErrorText();
    const std::string strHead = "Datenbank-Fehler:\r\n-20\r\nCreating File:\r\n\r\n0\r\n" +
                                strPath + "\r\nread-only\r\nGetLastError: ";
    EXPECT_EQ(strReport.substr(0, strHead.size()), strHead);
    EXPECT_EQ(strReport.substr(strReport.size() - 2), "\r\n");
}

}  // namespace
