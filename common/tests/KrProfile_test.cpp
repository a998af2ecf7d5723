/*
 * Tests reading values from an ini-style file: section and key are matched without regard to case,
 * text values are trimmed and unquoted, and the default is returned when the key or the whole file
 * is missing.
 */
#include "kr/KrProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "PoolReserved.h"
#include "TempDir.h"

namespace {

namespace fs = std::filesystem;

using KrProfileTest = PoolReserved;

TEST_F(KrProfileTest, ValuesFollowTheProfileRules) {
    const TempDir tempDir("krprofile_");
    const fs::path& dir = tempDir.Path();
    ASSERT_FALSE(dir.empty());
    const std::string strIni = (dir / "test.ini").string();
    // The temporary ofstream is flushed and closed at the end of this statement, so the file is
    // complete before the first read.
    std::ofstream(strIni) << "[Main]\nCount= 42abc\nName = \"quoted\"\nRatio=2.5\n"
                          << "Long=" << std::string(600, 'L') << "\n";
    const char* pszIni = strIni.c_str();
    // "main" and "COUNT" still find [Main] and Count. " 42abc" reads as 42, from its leading
    // digits after the blank.
    EXPECT_EQ(KrGetProfileInt("main", "COUNT", 7, pszIni), 42);
    EXPECT_EQ(KrGetProfileInt("Main", "Missing", 7, pszIni), 7);
    // The blanks around "=" and the quotes around the value are removed.
    EXPECT_STREQ(KrGetProfileString("Main", "Name", "x", pszIni), "quoted");
    // A null default gives an empty string.
    EXPECT_STREQ(KrGetProfileString("Main", "Missing", nullptr, pszIni), "");
    // A 600-character value is cut to 511 characters.
    EXPECT_EQ(KrGetProfileString("Main", "Long", "", pszIni).GetLength(), 511);
    EXPECT_DOUBLE_EQ(KrGetProfileDouble("Main", "Ratio", 1.0, pszIni), 2.5);
    // A missing key gives the default; here it is compared exactly, because it is returned rather
    // than parsed.
    EXPECT_EQ(KrGetProfileDouble("Main", "Missing", 0.1, pszIni), 0.1);
    // A file that does not exist also gives the default.
    EXPECT_EQ(KrGetProfileInt("Main", "Count", 9, (dir / "absent.ini").c_str()), 9);
}

}  // namespace
