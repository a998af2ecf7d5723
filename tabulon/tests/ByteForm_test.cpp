/*
 * Checks the byte form: all 256 byte values come back unchanged, the quoted text holds only
 * printable ASCII and newline, chosen bytes become "=" plus two upper-case hex digits, and a stray
 * "=" is read back as it stands.
 */
#include "ByteForm.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ByteFormTest, EveryByteSurvivesAndOnlyAsciiIsWritten) {
    std::string strAll;
    for (int n = 0; n < 256; ++n) strAll += static_cast<char>(n);
    std::string strQuoted(QuoteBytes(strAll));
    for (char ch : strQuoted) {
        auto uch = static_cast<unsigned char>(ch);
        EXPECT_TRUE(uch == '\n' || (uch >= 0x20 && uch < 0x7F)) << int{uch};
    }
    EXPECT_EQ(UnquoteBytes(strQuoted), strAll);
}

// Quoted: "=", "<", "&", control bytes except newline, 0x7F and 0xFF. Unquoted: ">", both quote
// marks, space and "~".
TEST(ByteFormTest, QuotesExactlyTheMarkedBytes) {
    const struct {
        std::string strBytes;
        std::string strQuoted;
    } kCases[] = {
        {"a=b", "a=3Db"},
        {"<&>\"'", "=3C=26>\"'"},
        {std::string("\0\r\n\t\x7f\xff", 6), "=00=0D\n=09=7F=FF"},
        {"plain text ~", "plain text ~"},
    };
    for (const auto& c : kCases) EXPECT_EQ(QuoteBytes(c.strBytes), c.strQuoted) << c.strQuoted;
}

// For "==41" the first "=" is followed by "=4", which is not two hex digits, so it stays; the
// second "=" then reads "41" as "A".
TEST(ByteFormTest, EqualsSignWithoutTwoHexDigitsStaysAsItIs) {
    const struct {
        const char* pszText;
        const char* pszBytes;
    } kCases[] = {
        {"=3d=3D", "=="},      // either case of hex digits
        {"a=", "a="},          // at the end
        {"a=4", "a=4"},        // one character left
        {"=ZZ=4G", "=ZZ=4G"},  // not hexadecimal
        {"==41", "=A"},        // the second "=" starts a pair
    };
    for (const auto& c : kCases) EXPECT_EQ(UnquoteBytes(c.pszText), c.pszBytes) << c.pszText;
}

}  // namespace
