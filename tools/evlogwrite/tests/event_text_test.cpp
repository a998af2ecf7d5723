// Events as text: what each field takes, what is refused, and files of events.
#include "event_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kr/KrGranularity.h"

namespace {

// The suite allocates the pool once, before any record is built.
class EventText : public testing::Test {
protected:
    static void SetUpTestSuite() { KrGranularity::_AllocMem(16u << 20); }
};

TEST_F(EventText, FieldsTakeTheirValues) {
    EventLogRecord record = evlog::NewEvent(1700000000);
    std::string error;
    // The text covers a lower-case name, blanks around a pair, an escaped ';' whose trailing space
    // is kept, both ends of the 32-bit range, "\\" becoming one backslash, VALOLD just inside the
    // limit, an empty text and a trailing ';'.
    ASSERT_TRUE(evlog::ParseEvent(
        "type=1; POINTID=TANK\\;1 ;NEWSTATE=-2147483648;OLDSTATE=2147483647;NEWSTSTXT=a\\\\b;"
        "VALNEW=12.5;VALOLD=-99999999999.5;TIMELEVEL=3;PRINTED=T;DOPRINT=F;USERNAME=;",
        record, error))
        << error;
    EXPECT_EQ(record.TYPE, 1);
    EXPECT_STREQ(record.POINTID, "TANK;1 ");
    EXPECT_EQ(record.NEWSTATE, -2147483648L);
    EXPECT_EQ(record.OLDSTATE, 2147483647L);
    EXPECT_STREQ(record.NEWSTSTXT, "a\\b");
    EXPECT_EQ(record.VALNEW, 12.5);
    EXPECT_EQ(record.VALOLD, -99999999999.5);
    EXPECT_EQ(record.TIMELEVEL, 3);
    EXPECT_EQ(record.UTC, 1700000000);  // not named: as NewEvent set it
    EXPECT_TRUE(record.PRINTED);
    EXPECT_FALSE(record.DOPRINT);
}

// Each case checks the exact message. The backslash cases carry no field name because SplitPairs
// refuses the text before any field is looked up.
TEST_F(EventText, BadEventsAreRefusedWithTheReason) {
    struct BadCase {
        const char* pszText;
        const char* pszError;
    };
    // "1e11" sits exactly on the exclusive limit, and the POINTID value has 23 characters, one
    // more than its width.
    const BadCase cases[] = {
        {"COLOUR=red", "no field COLOUR in the event log"},
        {"TYPE", "'TYPE' is no FIELD=value pair"},
        {"TYPE=1;type=2", "TYPE is named twice"},
        {"TYPE=", "TYPE: not a whole number in the 32-bit range"},
        {"TYPE=1x", "TYPE: not a whole number in the 32-bit range"},
        {"UTC=4294967296", "UTC: not a whole number in the 32-bit range"},
        {"VALNEW=1e11", "VALNEW: not a number below 1e11 in magnitude"},
        {"VALNEW=nan", "VALNEW: not a number below 1e11 in magnitude"},
        {"PRINTED=yes", "PRINTED: neither T nor F"},
        {"POINTID=ABCDEFGHIJKLMNOPQRSTUVW", "POINTID: longer than 22 characters"},
        {"POINTID=A\\B", "a '\\' must be followed by ';' or '\\'"},
        {"POINTID=A\\", "a '\\' must be followed by ';' or '\\'"},
    };
    for (const BadCase& c : cases) {
        EventLogRecord record = evlog::NewEvent(0);
        std::string error;
        EXPECT_FALSE(evlog::ParseEvent(c.pszText, record, error)) << c.pszText;
        EXPECT_EQ(error, c.pszError) << c.pszText;
    }
}

// A comment line, a CRLF ending, a blank line and leading blanks are all handled, and a UTC that
// is named replaces the one from NewEvent.
TEST_F(EventText, FileHoldsOneEventPerLine) {
    std::istringstream file(
        "# first shift\n"
        "TYPE=1;POINTID=TANK1\r\n"
        "\n"
        "  TYPE=7;POINTID=TANK2;UTC=5\n");
    std::vector<EventLogRecord> events;
    std::string error;
    ASSERT_TRUE(evlog::ParseEventLines(file, 1000, events, error)) << error;
    ASSERT_EQ(events.size(), 2u);
    EXPECT_STREQ(events[0].POINTID, "TANK1");
    EXPECT_EQ(events[0].UTC, 1000);
    EXPECT_FALSE(events[0].PRINTED);
    EXPECT_TRUE(events[0].DOPRINT);
    EXPECT_EQ(events[1].TYPE, 7);
    EXPECT_EQ(events[1].UTC, 5);

    std::istringstream bad("TYPE=1\n\nTYPE=one\n");
    events.clear();
    EXPECT_FALSE(evlog::ParseEventLines(bad, 0, events, error));
    EXPECT_EQ(error, "line 3: TYPE: not a whole number in the 32-bit range");
}

}  // namespace
