/*
 * Tests small text and file helpers: hex dumps, GUID text and creation, system error texts, the
 * program's name and folder, splitting paths, matching with '*' wildcards, creating folders and
 * deleting files by pattern, and string tables registered for each module.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "PoolReserved.h"
#include "TempDir.h"
#include "kr/KrAppPath.h"
#include "kr/KrFileOps.h"
#include "kr/KrGuid.h"
#include "kr/KrHexDump.h"
#include "kr/KrLoadString.h"
#include "kr/KrPathPieces.h"
#include "kr/KrSystemErrorText.h"
#include "kr/KrWildCard.h"
#include "platform/virtual_memory.h"

namespace {

namespace fs = std::filesystem;

using KrTextUtilTest = PoolReserved;

TEST_F(KrTextUtilTest, HexDumpLinesGroupsAndLineFeeds) {
    unsigned char ab[20];
    for (int i = 0; i < 20; ++i) ab[i] = static_cast<unsigned char>(i);
    // A dump starts with the byte count and prints two-digit lower-case hex. Groups of four are
    // followed by an extra blank, and each line of up to 16 bytes ends in "\n".
    EXPECT_STREQ(KrHexDump(ab, 20),
                 "20 Bytes: 00 01 02 03  04 05 06 07  08 09 0a 0b  0c 0d 0e 0f  \n"
                 "10 11 12 13  \n");
    EXPECT_STREQ(KrHexDump(ab, 16),
                 "16 Bytes: 00 01 02 03  04 05 06 07  08 09 0a 0b  0c 0d 0e 0f  \n");
    // With zero bytes only the header remains, with no line feed.
    EXPECT_STREQ(KrHexDump(ab, 0), "0 Bytes: ");
}

TEST_F(KrTextUtilTest, HexDumpMarksReadOnlyAndUnreadableBytes) {
    static const char kachReadOnly[] = "AB";
    // Each byte of read-only data is followed by '*' instead of a blank.
    EXPECT_STREQ(KrHexDump(kachReadOnly, 2), "2 Bytes: 41*42*\n");
    // A reserved page without access cannot be read; the dump must not fault on it.
    void* pvReserved = plat::ReserveAddressSpace(plat::PageSize());
    ASSERT_NE(pvReserved, nullptr);
    EXPECT_STREQ(KrHexDump(pvReserved, 2), "2 Bytes: ?? ?? \n");
}

TEST_F(KrTextUtilTest, GuidTextHasLowerCaseThirdGroup) {
    const GUID guid = {
        0x0A1B2C3D, 0xABCD, 0x4BBD, {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x23, 0x45, 0x67}};
    char szText[KR_GUID_TEXT_LEN];
    // The third group is printed in lower case, while the others keep upper case.
    EXPECT_STREQ(KrGuidToString(guid, szText), "{0A1B2C3D-ABCD-4bbd-DEAD-BEEF01234567}");

    GUID guidA;
    GUID guidB;
    KrCreateGuid(guidA);
    KrCreateGuid(guidB);
    // The high four bits of Data3 are 4 in a created GUID, and two created GUIDs differ.
    EXPECT_EQ(guidA.Data3 >> 12, 4);  // version 4
    EXPECT_NE(std::string(KrGuidToString(guidA, szText)),
              std::string(KrGuidToString(guidB, szText)));
}

TEST_F(KrTextUtilTest, SystemErrorTextFallsBackForUnknownCodes) {
    // An unknown code falls back to hex and decimal: 0x20000001 is 536870913.
    EXPECT_STREQ(KrGetSystemErrorText(0x20000001), "Error code = 0x20000001 (536870913)");
    // A known errno gives the system's own message.
    EXPECT_STREQ(KrGetSystemErrorText(ENOENT), "No such file or directory");
}

TEST_F(KrTextUtilTest, ProgramNameAndDirectory) {
    char szName[KR_MAX_PATH];
    EXPECT_STREQ(KrGetAppFilename(szName), "common_tests");
    EXPECT_STREQ(KrGetAppFilenameEx(), "common_tests");
    const KrString strDir = KrGetAppDirEx();
    // The folder joined with the program name must give the canonical path of the running
    // executable.
    EXPECT_EQ(fs::path(strDir.GetCharPtr()) / "common_tests", fs::canonical("/proc/self/exe"));
}

TEST_F(KrTextUtilTest, PathPieces) {
    const struct {
        const char* pszPath;
        const char* pszDir;
        const char* pszExt;
        const char* pszWithoutExt;
        const char* pszWithoutLargeExt;
    } aCases[] = {
        {"/data/a.dbf.xml", "/data/", ".xml", "a.dbf", "a"},
        {"DATA.DBF", "", ".DBF", "DATA", "DATA"},
        {"/v1.2/readme", "/v1.2/", "", "readme", "readme"},
        {"dir/.profile", "dir/", "", ".profile", ".profile"},
        {"dir/", "dir/", "", "", ""},
        {"", "", "", "", ""},
    };
    for (const auto& c : aCases) {
        EXPECT_STREQ(KrGetFileDirWithDrive(c.pszPath), c.pszDir) << c.pszPath;
        EXPECT_STREQ(KrGetFileExt(c.pszPath), c.pszExt) << c.pszPath;
        EXPECT_STREQ(KrGetFilenameWithoutExt(c.pszPath), c.pszWithoutExt) << c.pszPath;
        EXPECT_STREQ(KrGetFilenameWithoutLargeExt(c.pszPath), c.pszWithoutLargeExt) << c.pszPath;
    }
}

TEST(KrWildCardTest, AsteriskMatching) {
    const struct {
        const char* pszText;
        const char* pszPattern;
        bool bMatch;
    } aCases[] = {
        {"TEMP_01", "TEMP*", true},
        {"temp_01", "TEMP*", true},
        {"XTEMP", "TEMP*", false},
        {"a.dbf.xml", "*.xml", true},
        {"a.xml.bak", "*.xml", false},
        {"", "*", true},
        {"abc", "a*b*c", true},
        {"abxc", "a*b*c", true},
        {"ab", "a*b*c", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", "*a*a*a*a*a*a*a*a*b", false},
    };
    for (const auto& c : aCases)
        EXPECT_EQ(CheckAsteriskWildCard(c.pszText, c.pszPattern), c.bMatch)
            << c.pszText << " ~ " << c.pszPattern;
}

TEST_F(KrTextUtilTest, CreateDirectoryAndDeleteFiles) {
    const TempDir dir("krcommon_");
    ASSERT_FALSE(dir.Path().empty());
    const fs::path sub = dir.Path() / "a" / "b";
    // Without the flag the call fails because the parent "a" is missing. With it, the whole chain
    // is created, and a folder that already exists then counts as success.
    EXPECT_FALSE(KrCreateDirectory(sub.c_str(), false));
    EXPECT_TRUE(KrCreateDirectory(sub.c_str(), true));
    EXPECT_TRUE(KrCreateDirectory(sub.c_str(), false));
    for (const char* pszName : {"x.dbf", "y.DBF", "z.fpt"}) {
        std::ofstream(dir.Path() / pszName) << "1";
        std::ofstream(sub / pszName) << "1";
    }
    EXPECT_TRUE(KrDeleteFiles((dir.Path() / "*.dbf").c_str(), false));
    EXPECT_FALSE(fs::exists(dir.Path() / "x.dbf"));
    EXPECT_FALSE(fs::exists(dir.Path() / "y.DBF"));
    EXPECT_TRUE(fs::exists(dir.Path() / "z.fpt"));
    EXPECT_TRUE(fs::exists(sub / "x.dbf"));
    EXPECT_TRUE(KrDeleteFiles((dir.Path() / "*.dbf").c_str(), true));
    EXPECT_FALSE(fs::exists(sub / "x.dbf"));
    EXPECT_TRUE(fs::is_directory(sub));
}

TEST_F(KrTextUtilTest, StringTablesByModule) {
    static const KrStringResource kaProgram[] = {{102, "Select DBF File "},
                                                 {103, "Select Directory"}};
    static const KrStringResource kaLibrary[] = {{102, "library text"}};
    // The program's table is registered under a null module by a static registration object, and
    // the library's table under its module name.
    static const KrStringTableRegistration registration(nullptr, kaProgram);
    KrRegisterStringTable("KrCppDll", kaLibrary);
    EXPECT_STREQ(KrLoadStringEx(nullptr, 102), "Select DBF File ");
    EXPECT_STREQ(KrLoadStringEx(nullptr, 103), "Select Directory");
    EXPECT_STREQ(KrLoadStringEx("KrCppDll", 102), "library text");
    // An unknown id, or a module without a table, gives "".
    EXPECT_STREQ(KrLoadStringEx(nullptr, 999), "");
    EXPECT_STREQ(KrLoadStringEx("unknown", 102), "");
}

}  // namespace
