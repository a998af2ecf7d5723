/*
 * Tests KrString, whose text lives in a block from a KrGranularity pool. A string without text
 * holds no block. New text takes the smallest pool whose block has room for the text plus its
 * terminator. Growing moves the text to a larger block and gives the old one back, while shrinking
 * keeps the block. Formatting, editing and token extraction are covered too, as are KrTrim and the
 * fixed-capacity KrFixString.
 */
#include "kr/KrString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PoolReserved.h"
#include "kr/KrFixString.h"
#include "kr/KrFormat.h"
#include "kr/KrTrim.h"

namespace {

using KrStringTest = PoolReserved;

// Gives 0 for a string that holds no block.
size_t BlockSize(const KrString& str) {
    return str.GetGranularity() != nullptr ? str.GetGranularity()->GetSize() : 0;
}

TEST_F(KrStringTest, StringWithoutTextHoldsNoBlockAndReadsEmpty) {
    const KrString str;
    EXPECT_STREQ(str, "");
    EXPECT_EQ(str.GetLength(), 0);
    EXPECT_TRUE(str.IsEmpty());
    EXPECT_EQ(str.GetGranularity(), nullptr);
    EXPECT_STREQ(KrString(static_cast<const char*>(nullptr)), "");
    // An empty text, like a null pointer, takes no block.
    EXPECT_EQ(KrString("").GetGranularity(), nullptr);
}

TEST_F(KrStringTest, NewStringTakesTheSmallestClassThatHoldsIt) {
    const struct {
        size_t stLen;
        size_t stBlock;
    } aCases[] = {{1, 8},       {7, 8},       {8, 16},       {1023, 1024},   {1024, 4096},
                  {1500, 4096}, {4095, 4096}, {4096, 16384}, {70000, 262144}};
    for (const auto& c : aCases) {
        const KrString str(std::string(c.stLen, 'x').c_str());
        EXPECT_EQ(BlockSize(str), c.stBlock) << "length " << c.stLen;
        EXPECT_EQ(static_cast<size_t>(str.GetLength()), c.stLen);
    }
}

TEST_F(KrStringTest, GrowingMovesTextAndReturnsOldBlockToItsPool) {
    KrString str;
    str = "1234567";
    ASSERT_EQ(BlockSize(str), 8u);
    const KrGranularity* pgran8 = str.GetGranularity();
    // Recorded so the return of the 8-byte block can be seen below.
    const int64_t i64FreedBefore = pgran8->GetFreeCount();

    // "12345678" needs 9 bytes, so the text moves to a 16-byte block.
    str += "8";
    EXPECT_STREQ(str, "12345678");
    EXPECT_EQ(BlockSize(str), 16u);
    // Giving the old block back lowers the 8-byte pool's free counter by one.
    EXPECT_EQ(pgran8->GetFreeCount(), i64FreedBefore - 1);

    // Shorter text keeps the larger block.
    str = "1";
    EXPECT_EQ(BlockSize(str), 16u);
    EXPECT_STREQ(str, "1");
}

TEST_F(KrStringTest, DestructionReturnsTheBlock) {
    // 40 characters need 41 bytes, which selects the 64-byte pool.
    const KrGranularity* pgran = KrGranularity::ForSize(64);
    const int64_t i64InUse = pgran->GetAllocCount() + pgran->GetFreeCount();
    {
        const KrString str(std::string(40, 'a').c_str());
        EXPECT_EQ(pgran->GetAllocCount() + pgran->GetFreeCount(), i64InUse + 1);
    }
    EXPECT_EQ(pgran->GetAllocCount() + pgran->GetFreeCount(), i64InUse);
}

TEST_F(KrStringTest, AppendingOwnTextSurvivesTheMove) {
    KrString str("abcdefg");
    // The source text lies in the very block that is being replaced. The result, 14 characters
    // needing 15 bytes, stays in the 16-byte pool, and the text must still come out whole.
    str += str;
    EXPECT_STREQ(str, "abcdefgabcdefg");
    // Appends from offset 12 of its own text, that is "fg". The result is 16 characters, so it
    // moves to the 32-byte pool.
    str += str.GetCharPtr() + 12;
    EXPECT_STREQ(str, "abcdefgabcdefgfg");
}

TEST_F(KrStringTest, CopyMoveAndConcatenation) {
    KrString strA("left");
    const KrString strB(strA);
    KrString strC = strA + "-" + strB;
    EXPECT_STREQ(strC, "left-left");
    KrString strD(std::move(strC));
    EXPECT_STREQ(strD, "left-left");
    EXPECT_STREQ(strC, "");  // NOLINT(bugprone-use-after-move): moved-from reads as ""
    strA = strD;
    // Self-assignment must keep the text.
    strA = strA;
    EXPECT_STREQ(strA, "left-left");
    // "left-left" twice is 18 characters, which needs 19 bytes, so the 32-byte pool.
    EXPECT_EQ(BlockSize(strA + strD), 32u);
}

TEST_F(KrStringTest, MidCutsToTheText) {
    const KrString str("abcdef");
    const struct {
        int nPos, nCount;
        const char* pszExpected;
    } aCases[] = {{2, 3, "cde"}, {2, -1, "cdef"}, {2, 99, "cdef"}, {6, 1, ""},
                  {-1, 2, ""},   {0, 0, ""},      {5, 1, "f"}};
    for (const auto& c : aCases)
        EXPECT_STREQ(str.Mid(c.nPos, c.nCount), c.pszExpected) << c.nPos << "," << c.nCount;
}

TEST_F(KrStringTest, AppendBackslashIfNotThere) {
    const struct {
        const char* pszIn;
        const char* pszOut;
    } aCases[] = {{"", ""}, {"/data", "/data/"}, {"/data/", "/data/"}};
    for (const auto& c : aCases) {
        KrString str(c.pszIn);
        EXPECT_STREQ(str.AppendBackslashIfNotThere(), c.pszOut);
    }
}

TEST_F(KrStringTest, FormattingConstructors) {
    // The formatting constructors take these argument types directly.
    EXPECT_STREQ(KrString("%u", static_cast<unsigned char>(200)), "200");
    EXPECT_STREQ(KrString("%hd", static_cast<short>(-5)), "-5");
    EXPECT_STREQ(KrString("%ld", -70000L), "-70000");
    EXPECT_STREQ(KrString("%lx", 0xABCDUL), "abcd");
    EXPECT_STREQ(KrString("%s=%ld", "key", 42L), "key=42");
    EXPECT_STREQ(KrString(-12), "-12");
    // A format string longer than 896 characters is replaced by an error text. Exactly 896
    // characters is still accepted (next line). The formatted result is cut to 1023 characters.
    EXPECT_STREQ(KrString(std::string(897, 'f').c_str(), 1), "*KrString: Format string too long*");
    EXPECT_EQ(KrString(std::string(896, 'f').c_str(), 1).GetLength(), 896);
    EXPECT_EQ(KrString("%2000d", 1).GetLength(), 1023);
}

TEST_F(KrStringTest, FormatStringPrintsSixtyFourBitNumbersAndCuts) {
    // %I64d, %I64u and %I64x take 64-bit values, a width such as %5I64u works, and %% stays a
    // literal percent sign.
    EXPECT_STREQ(KrFormatString("%I64d|%5I64u|%I64x|%%I64d", INT64_C(-9000000000), UINT64_C(7),
                                UINT64_C(0x1234567890)),
                 "-9000000000|    7|1234567890|%I64d");
    // The output is cut to 4095 characters.
    EXPECT_EQ(KrFormatString("%5000s", "x").GetLength(), 4095);
}

TEST_F(KrStringTest, EditingOperations) {
    KrString str("  \tSome Text\r\n");
    // AllTrim removes blanks, tabs, CR and LF at both ends and changes the string itself, which is
    // why the next calls see the trimmed text.
    EXPECT_STREQ(str.AllTrim(), "Some Text");
    EXPECT_STREQ(str.ToUpper(), "SOME TEXT");
    // Left does not change the string; a length past the end gives the whole text, and a negative
    // length gives "".
    EXPECT_STREQ(str.Left(4), "SOME");
    EXPECT_STREQ(str.Left(99), "SOME TEXT");
    EXPECT_STREQ(str.Left(-1), "");
    KrString strRemove("a--b----c--");
    // Remove deletes every occurrence and keeps the result. An empty pattern leaves the text
    // unchanged.
    EXPECT_STREQ(strRemove.Remove("--"), "abc");
    EXPECT_STREQ(strRemove.Remove(""), "abc");
}

TEST_F(KrStringTest, ExtractTokenTakesTokenAndDelimiterOff) {
    const struct {
        const char* pszIn;
        bool bStrict;
        const char* pszToken;
        const char* pszRest;
    } aCases[] = {
        {"a,b;c", false, "a", "b;c"}, {";c", false, "", "c"},   {"abc", false, "abc", ""},
        {"a,b;c", true, "a", "b;c"},  {"abc", true, "", "abc"}, {"", true, "", ""},
    };
    for (const auto& c : aCases) {
        KrString str(c.pszIn);
        const KrString strToken = c.bStrict ? str.ExtractTokenStrict(",;") : str.ExtractToken(",;");
        EXPECT_STREQ(strToken, c.pszToken) << c.pszIn << (c.bStrict ? " strict" : "");
        EXPECT_STREQ(str, c.pszRest) << c.pszIn << (c.bStrict ? " strict" : "");
    }
}

TEST(KrTrimTest, TrimsBlanksTabsAndLineEnds) {
    // Both trims work in place and treat blank, tab, CR and LF alike.
    char szText[] = " \t\r\n text \t\r\n";
    KrTrimRight(szText);
    EXPECT_STREQ(szText, " \t\r\n text");
    KrTrimLeft(szText);
    EXPECT_STREQ(szText, "text");
    char szBlank[] = " \t ";
    // Text made only of blanks becomes empty.
    KrTrimLeft(szBlank);
    EXPECT_STREQ(szBlank, "");
}

TEST(KrFixStringTest, CutsAtCapacityAndCopiesItsOwnText) {
    const std::string strLong(300, 'z');
    // Text longer than the capacity of 255 is cut to it.
    KrFixString<255> str(strLong.c_str());
    EXPECT_EQ(strlen(str), 255u);
    // The copy has a buffer of its own, so assigning "other" to str leaves the copy unchanged.
    KrFixString<255> strCopy(str);
    str = "other";
    EXPECT_EQ(strlen(strCopy), 255u);
    EXPECT_STREQ(str, "other");
    // Assigning a null pointer reads as "".
    str = static_cast<const char*>(nullptr);
    EXPECT_STREQ(str, "");
    // A KrStringBase built from it points at the same characters; they are not copied.
    const KrStringBase base(strCopy);
    EXPECT_EQ(base.GetCharPtr(), strCopy.GetCharPtr());
}

}  // namespace
