// Number, memo-reference and text formats of fields.
#include "field_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace xbase {
namespace {

std::string formatted(double value, int width, int decimals) {
    std::string out(static_cast<size_t>(width), '?');
    formatDouble(value, decimals, out);
    return out;
}

TEST(FieldCodec, FormatsNumbersRightAlignedRoundedHalfAwayFromZero) {
    struct Case {
        double value;
        int width, decimals;
        const char* expected;
    } cases[] = {
        {12.5, 10, 2, "     12.50"},   {-7.25, 10, 2, "     -7.25"}, {0, 10, 2, "      0.00"},
        {12345, 5, 0, "12345"},        {-5, 5, 0, "   -5"},         {2.5, 3, 0, "  3"},
        {-2.5, 3, 0, " -3"},           {0.125, 5, 2, " 0.13"},       {1.005, 5, 2, " 1.01"},
        {-0.001, 6, 2, "  0.00"},      {0.5, 4, 2, "0.50"},          {-0.25, 5, 2, "-0.25"},
        {999.995, 6, 2, "******"},     {123456, 5, 0, "*****"},      {-1234, 4, 0, "****"},
        {1e300, 20, 0, "********************"},                      {99.99, 5, 2, "99.99"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatted(c.value, c.width, c.decimals), c.expected) << c.value;
    }
    std::string nan(4, '?');
    EXPECT_FALSE(formatDouble(std::nan(""), 0, nan));
    EXPECT_EQ(nan, "****");
}

TEST(FieldCodec, ParsesNumbersLeniently) {
    EXPECT_DOUBLE_EQ(parseDouble("     12.50"), 12.5);
    EXPECT_DOUBLE_EQ(parseDouble("  -0.25"), -0.25);
    EXPECT_DOUBLE_EQ(parseDouble("   3,5"), 3.5);
    EXPECT_DOUBLE_EQ(parseDouble("*****"), 0.0);
    EXPECT_DOUBLE_EQ(parseDouble("     "), 0.0);
    EXPECT_EQ(parseLong("  -12345"), -12345);
    EXPECT_EQ(parseLong("   12.75"), 12);
    EXPECT_EQ(parseLong("1x"), 0);
}

TEST(FieldCodec, MemoReferencesInBothForms) {
    uint32_t block = 99;
    EXPECT_TRUE(parseMemoRef("         8", block));
    EXPECT_EQ(block, 8u);
    EXPECT_TRUE(parseMemoRef("          ", block));
    EXPECT_EQ(block, 0u);
    EXPECT_TRUE(parseMemoRef("0000000012", block));
    EXPECT_EQ(block, 12u);
    EXPECT_TRUE(parseMemoRef(std::string("\x10\x00\x00\x00", 4), block));
    EXPECT_EQ(block, 16u);
    EXPECT_FALSE(parseMemoRef("   12ab   ", block));
    EXPECT_FALSE(parseMemoRef("9999999999", block));

    std::string ascii(10, '?');
    formatMemoRef(4, ascii);
    EXPECT_EQ(ascii, "         4");
    formatMemoRef(0, ascii);
    EXPECT_EQ(ascii, "          ");
}

}  // namespace
}  // namespace xbase
