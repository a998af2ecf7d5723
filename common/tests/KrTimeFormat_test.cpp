// KrTime's text forms: the letter-pattern form and the fixed-width digit form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PoolReserved.h"
#include "kr/KrTime.h"
#include "platform/message_box.h"

namespace {

using KrTimeFormatTest = PoolReserved;

// Every field is non-zero and the milliseconds are 123, so the t, tt and ttt patterns show the
// cut: "t" gives 1, "tt" gives 12 and "ttt" gives 123.
const KrTime SAMPLE(2010, 11, 2, 13, 49, 37, 123);
// Time of day 86,400,000 is one past the proper range.
const KrTime PAST_MIDNIGHT(2010, 11, 2, 24, 0, 0, 0);

// The cases have three outcomes: the formatted text, an empty string when the pattern is malformed
// or the time is null, and a mask of '*' in the pattern's shape when the time lies outside the
// printable range.
TEST_F(KrTimeFormatTest, PatternForms) {
    struct FormatCase {
        const KrTime* pTime;
        const char* pszPattern;
        const char* pszExpected;
    };
    // A default-constructed KrTime is the null time.
    const KrTime nullTime;
    // The day before 1-01-01 lies below the printable range, so every digit position becomes '*'.
    const KrTime beforeYearOne(0, 12, 31, 0, 0, 0, 0);
    const FormatCase CASES[] = {
        {&SAMPLE, "YYYY-MM-DD hh:mm:ss", "2010-11-02 13:49:37"},
        {&SAMPLE, "DD.MM.YY", "02.11.10"},
        {&SAMPLE, "hh:mm:ss.t", "13:49:37.1"},
        {&SAMPLE, "ss,tt", "37,12"},
        {&SAMPLE, "ss.ttt", "37.123"},
        {&SAMPLE, "YYYY-MM-DD ", "2010-11-02 "},
        {&SAMPLE, "YYYY-MM-DD  hh", ""},  // empty run between the two blanks
        {&SAMPLE, "YYY-MM-DD", ""},
        {&SAMPLE, "YYYY-MM-DDhh", ""},
        {&SAMPLE, "-YYYY", ""},  // the first run owns the leading separator
        {&SAMPLE, "", ""},
        {&nullTime, "YYYY-MM-DD", ""},
        {&PAST_MIDNIGHT, "YYYY-MM-DD hh:mm:ss", "****-**-** **:**:**"},
        {&beforeYearOne, "DD.MM.YYYY", "**.**.****"},
    };
    for (const FormatCase& c : CASES) {
        // Most cases share SAMPLE, so the pattern is what tells a failing case apart.
        SCOPED_TRACE(c.pszPattern);
        EXPECT_STREQ(c.pTime->AsFormatedString(c.pszPattern), c.pszExpected);
    }
}

// The plain form has 17 digits, YYYYMMDDhhmmssttt. The status form puts 8 more digits in front of
// them, 25 in all. A null or out-of-range time gives '*' of the same length.
TEST_F(KrTimeFormatTest, SortableForms) {
    struct SortableCase {
        const KrTime* pTime;
        bool bWithStatus;
        const char* pszExpected;
    };
    const KrTime nullTime;
    const SortableCase CASES[] = {
        {&SAMPLE, false, "20101102134937123"},
        {&SAMPLE, true, "0000000020101102134937123"},
        {&PAST_MIDNIGHT, false, "*****************"},
        {&nullTime, true, "*************************"},
    };
    for (const SortableCase& c : CASES) {
        SCOPED_TRACE(c.pszExpected);
        // The status form passes with this buffer, so SORTABLE_STATUS_LEN is at least 26: 25
        // digits plus the terminator.
        char achBuf[KrTime::SORTABLE_STATUS_LEN];
        EXPECT_STREQ(c.pTime->AsSortableString(achBuf, sizeof achBuf, c.bWithStatus),
                     c.pszExpected);
        // The overload without a buffer must produce the same text as the one that writes into the
        // caller's buffer.
        EXPECT_STREQ(c.pTime->AsSortableString(c.bWithStatus), c.pszExpected);
    }
}

// Collects message boxes for the lifetime of the object.
class BoxCapture {
public:
    // Installs Record and keeps the previous handler. It clears the shared list so that boxes from
    // earlier tests are not counted.
    BoxCapture() : _pfnPrevious(plat::SetMessageBoxHandler(&Record)) { Boxes().clear(); }
    // Restores the previous handler, so later tests see message boxes handled as before.
    ~BoxCapture() { plat::SetMessageBoxHandler(_pfnPrevious); }
    // Function-local static, so the plain function Record can reach the list without an object.
    static std::vector<std::string>& Boxes() {
        static std::vector<std::string> boxes;
        return boxes;
    }

private:
    // Joins title and text with ": ", which is why each expected entry begins "ERROR: ".
    static void Record(std::string_view svTitle, std::string_view svText, plat::BoxIcon) {
        Boxes().push_back(std::string(svTitle) + ": " + std::string(svText));
    }
    plat::MessageBoxHandler _pfnPrevious;
};

// 18 and 26 are the exact sizes, digits plus terminator. Each call with one byte less raises one
// box, and the text is cut so that the terminator still fits: 17 bytes give 16 digits.
TEST_F(KrTimeFormatTest, ShortBufferIsReportedAndTextCut) {
    BoxCapture capture;
    char achBuf[KrTime::SORTABLE_STATUS_LEN] = {};

    SAMPLE.AsSortableString(achBuf, 18);
    SAMPLE.AsSortableString(achBuf, 26, true);
    EXPECT_TRUE(BoxCapture::Boxes().empty());

    EXPECT_STREQ(SAMPLE.AsSortableString(achBuf, 17), "2010110213493712");
    EXPECT_STREQ(SAMPLE.AsSortableString(achBuf, 25, true), "000000002010110213493712");
    const std::vector<std::string> EXPECTED = {
        "ERROR: Internal data structures corrupted in\nfile: KrTime\nline: 1184\n"
        "statement: stBufLen >= 18",
        "ERROR: Internal data structures corrupted in\nfile: KrTime\nline: 1168\n"
        "statement: stBufLen >= 26",
    };
    EXPECT_EQ(BoxCapture::Boxes(), EXPECTED);
}

// With a size of zero not even the terminator is written, yet the call is still reported once.
TEST_F(KrTimeFormatTest, ZeroSizedBufferIsNotWritten) {
    BoxCapture capture;
    char chSentinel = 'x';
    SAMPLE.AsSortableString(&chSentinel, 0);
    EXPECT_EQ(chSentinel, 'x');
    EXPECT_EQ(BoxCapture::Boxes().size(), 1u);
}

}  // namespace
