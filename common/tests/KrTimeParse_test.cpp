// Reading times from text by letter pattern.
#include "kr/KrTimeParse.h"

#include <gtest/gtest.h>

#include <array>

#include "PoolReserved.h"
#include "kr/KrTime.h"
#include "kr/KrTimeConvert.h"

namespace {

using KrTimeParseTest = PoolReserved;

using Fields = std::array<int32_t, 7>;  // year, month, day, hour, minute, second, millisecond

struct ParseCase {
    const char* pszPattern;
    const char* pszText;
    bool bSpan;
    bool bOk;
    Fields fields;  // checked only when bOk
};

constexpr const char* STAMP = "YYYY-MM-DD hh:mm:ss";

constexpr ParseCase PARSE_CASES[] = {
    {STAMP, "2010-11-02 13:49:37", false, true, {2010, 11, 2, 13, 49, 37, 0}},
    {STAMP, "2010/11/02 13.49.37", false, true, {2010, 11, 2, 13, 49, 37, 0}},
    {STAMP, "2010-11-02 13:49", false, true, {2010, 11, 2, 13, 49, 0, 0}},
    {STAMP, "2010-11-02", false, true, {2010, 11, 2, 0, 0, 0, 0}},
    {STAMP, "", false, false, {}},
    {"YYYYMMDDhhmmss", "20101102134937", false, true, {2010, 11, 2, 13, 49, 37, 0}},
    {"YY-MM-DD", "95-01-01", false, true, {1995, 1, 1, 0, 0, 0, 0}},
    {"YY-MM-DD", "05-01-01", false, true, {2005, 1, 1, 0, 0, 0, 0}},
    {"YY-MM-DD", "89-01-01", false, true, {2089, 1, 1, 0, 0, 0, 0}},
    {"YY-MM-DD", "90-01-01", false, true, {1990, 1, 1, 0, 0, 0, 0}},
    {"hh:mm:ss.ttt", "13:49:37.5", false, true, {0, 0, 0, 13, 49, 37, 5}},
    {"[YYYY]", "[2010]", false, true, {2010, 0, 0, 0, 0, 0, 0}},
    // The pattern's separators run past the end of the text.
    {"YYYY -- MM", "2010-", false, true, {2010, 0, 0, 0, 0, 0, 0}},
    // The month takes the single digit 1; the day then meets "-" and finds no digit.
    {"YYYY-MM-DD", "2010-1x-02", false, false, {}},
    {"YYYY-MM-DD", "x010-11-02", false, false, {}},
    {"YYY-MM-DD", "2010-11-02", false, false, {}},
    {"DDD hh:mm:ss", "123 04:05:06", false, false, {}},
    {"DDD hh:mm:ss", "123 04:05:06", true, true, {0, 0, 123, 4, 5, 6, 0}},
    {"YYYY-MM-DD", "2010-11-02", true, false, {}},
    {"tttt", "1234", false, false, {}},
};

TEST_F(KrTimeParseTest, Cases) {
    for (const ParseCase& c : PARSE_CASES) {
        SCOPED_TRACE(testing::Message()
                     << c.pszPattern << " / " << c.pszText << (c.bSpan ? " (span)" : ""));
        Fields got{-1, -1, -1, -1, -1, -1, -1};
        const bool bOk = KrParseFormatedString(c.pszPattern, c.pszText, got[0], got[1], got[2],
                                               got[3], got[4], got[5], got[6], c.bSpan);
        EXPECT_EQ(bOk, c.bOk);
        if (c.bOk) {
            EXPECT_EQ(got, c.fields);
        }
    }
}

TEST_F(KrTimeParseTest, FromFormatedStringSetsOrNulls) {
    KrTime time;
    time.FromFormatedString(STAMP, "2010-11-02 13:49:37");
    EXPECT_TRUE(time.IsNotNull());
    EXPECT_EQ(time.GetJulianDate(), 2455503);
    EXPECT_EQ(time.GetTimeOfDay(), 49777000);

    EXPECT_FALSE(time.FromFormatedString(STAMP, "2010-1x-02").IsNotNull());
    EXPECT_EQ(time.GetJulianDate(), 0);
}

// The export path: hours and minutes beyond their range are carried by Normalize into a date that
// converts to PC time.
TEST_F(KrTimeParseTest, ParsedOverflowNormalizesToPcTime) {
    Fields f{};
    ASSERT_TRUE(KrParseFormatedString("YYYYMMDDhhmmss", "20101102246000", f[0], f[1], f[2], f[3],
                                      f[4], f[5], f[6]));
    KrTime time(f[0], f[1], f[2], f[3], f[4], f[5], f[6]);
    time.Normalize();
    EXPECT_EQ(KrJulian2PcTime(time.GetJulianDate(), time.GetTimeOfDay()), 1288746000u);
}

}  // namespace
