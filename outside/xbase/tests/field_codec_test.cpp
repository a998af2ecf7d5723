// Number, memo-reference and text formats of fields.
#include "field_codec.h"

#include <gtest/gtest.h>

#include <charconv>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <type_traits>
#include <utility>

namespace xbase {
namespace {

// The field is the string's length; starting it as '?' shows any position formatDouble leaves
// unwritten.
std::string formatted(double value, int width, int decimals) {
    std::string out(static_cast<size_t>(width), '?');
    formatDouble(value, decimals, out);
    return out;
}

// Rounding is half away from zero: 2.5 gives "  3" and -2.5 gives " -3". The double 1.005 lies
// just below 1.005, yet it gives " 1.01". -0.001 rounds to "  0.00" with no minus. 999.995 rounds
// to 1000.00, which needs 7 places in a width of 6, so the field is all asterisks.
TEST(FieldCodec, FormatsNumbersRightAlignedRoundedHalfAwayFromZero) {
    struct Case {
        double value;
        int width, decimals;
        const char* expected;
    } cases[] = {
        {12.5, 10, 2, "     12.50"}, {-7.25, 10, 2, "     -7.25"},
        {0, 10, 2, "      0.00"},    {12345, 5, 0, "12345"},
        {-5, 5, 0, "   -5"},         {2.5, 3, 0, "  3"},
        {-2.5, 3, 0, " -3"},         {0.125, 5, 2, " 0.13"},
        {1.005, 5, 2, " 1.01"},      {-0.001, 6, 2, "  0.00"},
        {0.5, 4, 2, "0.50"},         {-0.25, 5, 2, "-0.25"},
        {999.995, 6, 2, "******"},   {123456, 5, 0, "*****"},
        {-1234, 4, 0, "****"},       {1e300, 20, 0, "********************"},
        {99.99, 5, 2, "99.99"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatted(c.value, c.width, c.decimals), c.expected) << c.value;
    }
    std::string nan(4, '?');
    // NaN cannot be formatted: the call returns false and still fills the field with asterisks.
    EXPECT_FALSE(formatDouble(std::nan(""), 0, nan));
    EXPECT_EQ(nan, "****");
}

// Numbers take a direct path unless they are close to a rounding half; either way the field must
// read as the shortest decimal of the value rounded as text, asterisks included.
TEST(FieldCodec, NumbersFormatAsTheirShortestDecimalRounded) {
    // The reference: std::to_chars in fixed form with no precision gives the shortest decimal that
    // round-trips, and formatDecimalText rounds that text. The 400-byte buffer holds the longest
    // such forms, such as 5e-324 at 326 characters.
    auto expected = [](auto value, int width, int decimals) {
        char buf[400];
        std::to_chars_result result{};
        if constexpr (std::is_floating_point_v<decltype(value)>) {
            result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        } else {
            result = std::to_chars(buf, buf + sizeof buf, value);
        }
        std::string out(static_cast<size_t>(width), '?');
        bool fits = formatDecimalText(std::string_view(buf, static_cast<size_t>(result.ptr - buf)),
                                      decimals, out);
        return std::pair(out, fits);
    };
    // Doubles go through formatDouble and integers through formatLong, so both are held to the
    // same text reference.
    auto actual = [](auto value, int width, int decimals) {
        std::string out(static_cast<size_t>(width), '?');
        bool fits = std::is_floating_point_v<decltype(value)> ? formatDouble(value, decimals, out)
                                                              : formatLong(value, decimals, out);
        return std::pair(out, fits);
    };
    // The fixed seed makes every run draw the same 100000 cases.
    std::mt19937_64 random(5);
    for (int i = 0; i < 100000; ++i) {
        int decimals = static_cast<int>(random() % 8);
        // Widths run from decimals+1 to decimals+14, so many values overflow into asterisks.
        int width = decimals + 1 + static_cast<int>(random() % 14);
        // The scale runs from 10^-8 to 10^15.
        double scale = std::pow(10.0, static_cast<int>(random() % 24) - 8);
        // The top 53 random bits times 2^-53 give a uniform value in [0, 1).
        double value = std::ldexp(static_cast<double>(random() >> 11), -53) * scale;
        // Every third value is snapped onto a half of the last kept digit. For example, with
        // decimals 2, 3.14159 becomes (314 + 0.5) * 0.01 = 3.145. For i%9 of 3 or 6 it is then
        // moved one ulp up or down.
        if (i % 3 == 0) {
            // On or beside a half of the last kept digit, where the two paths could part.
            double step = std::pow(10.0, -decimals);
            value = (std::floor(value / step) + 0.5) * step;
            if (i % 9 == 3) value = std::nextafter(value, HUGE_VAL);
            if (i % 9 == 6) value = std::nextafter(value, -HUGE_VAL);
        }
        // Odd iterations test the negative of the value.
        if (i % 2) value = -value;
        ASSERT_EQ(actual(value, width, decimals), expected(value, width, decimals))
            << value << " width " << width << " decimals " << decimals;
        // A signed 64-bit draw, arithmetically shifted right by 0 to 63 bits, spreads magnitudes
        // from the full range down to 0 or -1.
        long long whole = static_cast<long long>(random()) >> (random() % 64);
        ASSERT_EQ(actual(whole, width, decimals), expected(whole, width, decimals)) << whole;
    }
    // Width 22 with one decimal is exactly enough for LLONG_MIN: 20 characters for
    // "-9223372036854775808" plus ".0". LLONG_MIN also has no positive counterpart in long long.
    for (long long whole : {LLONG_MIN, LLONG_MAX, 0LL, -1LL}) {
        EXPECT_EQ(actual(whole, 22, 1), expected(whole, 22, 1)) << whole;
    }
    // Exact halves, negative zero, the smallest subnormal and large values whose ulp nears 1, each
    // at 2 decimals and at 0.
    for (double value : {0.5, 2.5, -2.5, 1.005, -0.0, 5e-324, 0x1p52 + 0.5, 1e15 + 0.5}) {
        EXPECT_EQ(actual(value, 20, 2), expected(value, 20, 2)) << value;
        EXPECT_EQ(actual(value, 20, 0), expected(value, 20, 0)) << value;
    }
}

// Leading blanks are skipped and a comma serves as the decimal point. Asterisks or blanks read as
// 0. parseLong truncates, so "   12.75" gives 12, and any stray character makes the whole field 0.
TEST(FieldCodec, ParsesNumbersLeniently) {
    EXPECT_DOUBLE_EQ(parseDouble("     12.50"), 12.5);
    EXPECT_DOUBLE_EQ(parseDouble("  -0.25"), -0.25);
    EXPECT_DOUBLE_EQ(parseDouble("   3,5"), 3.5);
    EXPECT_DOUBLE_EQ(parseDouble("*****"), 0.0);
    EXPECT_DOUBLE_EQ(parseDouble("     "), 0.0);
    EXPECT_EQ(parseLong("  -12345"), -12345);
    EXPECT_EQ(parseLong("   12.75"), 12);
    EXPECT_EQ(parseLong("1x"), 0);
    // A sign may be followed by blanks (" - 5" is -5). A lone point or sign reads as 0, as does a
    // second point or an inner blank. parseLong of each field must equal the double truncated
    // toward zero.
    struct Case {
        const char* field;
        double value;
    } cases[] = {{"  .5", 0.5},  {"5.  ", 5.0}, {"  +7", 7.0},
                 {" - 5", -5.0}, {"   .", 0.0}, {"  - ", 0.0},
                 {"1.2.3", 0.0}, {"12 3", 0.0}, {"-1234567.125", -1234567.125}};
    for (const Case& c : cases) {
        EXPECT_EQ(parseDouble(c.field), c.value) << c.field;
        EXPECT_EQ(parseLong(c.field), static_cast<long>(c.value)) << c.field;
    }
}

// A memo reference is either ten ASCII characters or four little-endian bytes (0x10 gives 16).
// Blank reads as block 0 and leading zeros are accepted. Letters are refused, and so is
// 9999999999, which exceeds the uint32_t maximum of 4294967295.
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

    // Output is right-aligned ASCII, and block 0 is written as blanks, mirroring the blank-reads-0
    // rule.
    std::string ascii(10, '?');
    formatMemoRef(4, ascii);
    EXPECT_EQ(ascii, "         4");
    formatMemoRef(0, ascii);
    EXPECT_EQ(ascii, "          ");
}

}  // namespace
}  // namespace xbase
