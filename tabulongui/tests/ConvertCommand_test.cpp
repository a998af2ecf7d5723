/*
 * Checks the two forms of Tabulon's command line built from the dialog's values: the quoted
 * parameter string and the argument vector. Also checks the extension test that decides which
 * message refuses a file.
 */
#include "ConvertCommand.h"

#include <gtest/gtest.h>

#include "TabulonGuiStrings.h"

namespace {

// Every option is off unless given. Direction 0 is DBF to XML and 1 is XML to DBF.
CTabulonGuiValues Values(const char* pszFile, int nDirection, bool bRecursive = false,
                         bool bPreserve = false, bool bTrim = false, bool bLeaveOpen = false) {
    CTabulonGuiValues values;
    values.m_strFile = pszFile;
    values.m_nDirection = nDirection;
    values.m_bRecursive = bRecursive;
    values.m_bPreserveDeleted = bPreserve;
    values.m_bTrim = bTrim;
    values.m_bLeaveOpen = bLeaveOpen;
    return values;
}

TEST(ConvertCommand, ParametersKeepTheirOrderForEveryOptionSet) {
    struct Case {
        CTabulonGuiValues values;
        const char* pszParams;
        std::vector<std::string> args;
    };
    // Options always follow the file in the order /r, /preserve-deleted, /t, /wait, and an option
    // that is off leaves no word. The string form puts quotes around the file only.
    const Case cases[] = {
        {Values("a.dbf", 0), " \"a.dbf\"", {"a.dbf"}},
        {Values("d/*.dbf", 0, true, true, true, true),
         " \"d/*.dbf\" /r /preserve-deleted /t /wait",
         {"d/*.dbf", "/r", "/preserve-deleted", "/t", "/wait"}},
        {Values("x.dbf.xml", 1, false, true, false, true),
         " \"x.dbf.xml\" /preserve-deleted /wait",
         {"x.dbf.xml", "/preserve-deleted", "/wait"}},
        {Values("x.dbf", 0, true, false, true, false), " \"x.dbf\" /r /t", {"x.dbf", "/r", "/t"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TabulonParameters(c.values), c.pszParams);
        EXPECT_EQ(TabulonArguments(c.values), c.args) << c.pszParams;
    }
}

TEST(ConvertCommand, ExtensionCheckIgnoresCaseAndNamesTheMessage) {
    struct Case {
        const char* pszFile;
        int nDirection;
        int nMessage;
    };
    // 0 means accepted. Case is ignored, ".dbf.xml" does not pass as ".dbf" for DBF to XML, and a
    // bare "dbf" or an empty text is refused.
    const Case cases[] = {
        {"a.dbf", 0, 0},
        {"dir/A.DBF", 0, 0},
        {"/data/*.Dbf", 0, 0},
        {"a.dbf.xml", 0, IDS_ONLY_DBF_TO_XML},
        {"dbf", 0, IDS_ONLY_DBF_TO_XML},
        {"", 0, IDS_ONLY_DBF_TO_XML},
        {"a.dbf.xml", 1, 0},
        {"A.DBF.XML", 1, 0},
        {"a.xml", 1, IDS_ONLY_DBFXML_TO_DBF},
        {"a.dbf", 1, IDS_ONLY_DBFXML_TO_DBF},
        {"", 1, IDS_ONLY_DBFXML_TO_DBF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckFileExtension(Values(c.pszFile, c.nDirection)), c.nMessage)
            << c.pszFile << " direction " << c.nDirection;
    EXPECT_STREQ(LoadGuiString(IDS_ONLY_DBFXML_TO_DBF),
                 "Only files with the extension .DBF.XML can be converted back to DBF");
}

}  // namespace
