// The printed line of every event type, its cut and CR, and what goes to the port and console.
#include "EventLine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "ComPort.h"
#include "kr/KrGranularity.h"
#include "platform/pseudo_terminal.h"

namespace {

class EventLineTest : public testing::Test {
protected:
    // Allocates 16 << 20 bytes (16 MiB) through KrGranularity once, before any test of the suite
    // runs.
    static void SetUpTestSuite() { KrGranularity::_AllocMem(16u << 20); }
};

// An event at 2023-11-14 22:13:20 on TANK1, changed by the caller.
EventLogRecord Event(long lType, const std::function<void(EventLogRecord&)>& change = {}) {
    // OLDSTATE keeps its default value, which the expected lines print as Old=0.
    EventLogRecord record;
    record.TYPE = lType;
    record.UTC = 1700000000;
    record.POINTID = "TANK1";
    record.NEWSTATE = 1;
    record.NEWSTSTXT = "open";
    record.OLDSTSTXT = "closed";
    record.VALNEW = 12.5;
    record.VALOLD = 9.0;
    record.USERID = 7;
    record.USERNAME = "operator";
    if (change) change(record);
    return record;
}

// Reads what a stream wrote to memory.
class CapturedConsole {
public:
    // pf_ is declared after pch_ and st_, so both are initialised before open_memstream receives
    // their addresses.
    CapturedConsole() : pf_(open_memstream(&pch_, &st_)) {}
    ~CapturedConsole() {
        // The close flushes the last text into pch_; the buffer belongs to this object and is
        // freed only after the close.
        if (pf_ != nullptr) std::fclose(pf_);
        std::free(pch_);
    }
    FILE* File() const { return pf_; }
    std::string Text() {
        // pch_ and st_ hold the text written so far only after a flush, so Text flushes before it
        // reads them.
        std::fflush(pf_);
        return {pch_, st_};
    }

private:
    char* pch_ = nullptr;
    size_t st_ = 0;
    FILE* pf_;
};

TEST_F(EventLineTest, LinesOfEveryEventType) {
    struct LineCase {
        const char* pszName;
        EventLogRecord record;
        const char* pszExpected;
    };
    // States print as New=number(text), with blanks stripped from the texts. Limit and delay
    // events print NEWSTATE as the level in the tag and their values with six decimals. Delay-out
    // differs from delay-in only by OLDSTATE=1 instead of 0. Type 10 prints LOGIN for NEWSTATE 1
    // and LOGOUT for 0. Types 0 and 11 print UNKNOWN EVENT.
    const std::vector<LineCase> cases = {
        {"state change", Event(1), "2023-11-14 22:13:20 STS TANK1 New=1(open) Old=0(closed)\r"},
        {"state change 2", Event(2), "2023-11-14 22:13:20 STS TANK1 New=1(open) Old=0(closed)\r"},
        {"state change 6", Event(6), "2023-11-14 22:13:20 STS TANK1 New=1(open) Old=0(closed)\r"},
        {"state change 8", Event(8), "2023-11-14 22:13:20 STS TANK1 New=1(open) Old=0(closed)\r"},
        {"state change 9", Event(9), "2023-11-14 22:13:20 STS TANK1 New=1(open) Old=0(closed)\r"},
        {"texts with the field's padding",
         Event(1,
               [](auto& r) {
                   r.POINTID = "  TANK1 ";
                   r.NEWSTSTXT = " open  ";
               }),
         "2023-11-14 22:13:20 STS TANK1 New=1(open) Old=0(closed)\r"},
        {"negative states",
         Event(1,
               [](auto& r) {
                   r.NEWSTATE = -1;
                   r.OLDSTATE = 130;
               }),
         "2023-11-14 22:13:20 STS TANK1 New=-1(open) Old=130(closed)\r"},
        {"limit", Event(3, [](auto& r) { r.NEWSTATE = 2; }),
         "2023-11-14 22:13:20 LIMIT2 TANK1 New=12.500000 Old=9.000000\r"},
        {"delay in", Event(4, [](auto& r) { r.NEWSTATE = 3; }),
         "2023-11-14 22:13:20 DELAY-IN3 TANK1 New=12.500000 Old=9.000000\r"},
        {"delay out",
         Event(4,
               [](auto& r) {
                   r.NEWSTATE = 3;
                   r.OLDSTATE = 1;
               }),
         "2023-11-14 22:13:20 DELAY-OUT3 TANK1 New=12.500000 Old=9.000000\r"},
        {"time set",
         Event(5,
               [](auto& r) {
                   // The fraction is dropped: 1700000060.9 prints as 22:14:20, 60 s after the
                   // event's own time.
                   r.VALNEW = 1700000060.9;
                   r.VALOLD = 0.0;
               }),
         "2023-11-14 22:13:20 TIME: New=2023-11-14 22:14:20 Old=1970-01-01 00:00:00\r"},
        {"time values that are no time",
         Event(5,
               [](auto& r) {
                   // A negative time and a NaN both print as nothing after New= and Old=.
                   r.VALNEW = -1.0;
                   r.VALOLD = std::nan("");
               }),
         "2023-11-14 22:13:20 TIME: New= Old=\r"},
        {"value", Event(7, [](auto& r) { r.VALNEW = -0.5; }),
         "2023-11-14 22:13:20 VAL TANK1 New=-0.500000 Old=9.000000\r"},
        {"login", Event(10, [](auto& r) { r.USERNAME = " operator   "; }),
         "2023-11-14 22:13:20 LOGIN User=operator\r"},
        {"logout", Event(10, [](auto& r) { r.NEWSTATE = 0; }),
         "2023-11-14 22:13:20 LOGOUT User=operator\r"},
        {"type 0", Event(0), "2023-11-14 22:13:20 UNKNOWN EVENT\r"},
        {"type 11", Event(11), "2023-11-14 22:13:20 UNKNOWN EVENT\r"},
        {"start of the time count", Event(0, [](auto& r) { r.UTC = 0; }),
         "1970-01-01 00:00:00 UNKNOWN EVENT\r"},
        {"percent signs stay", Event(7, [](auto& r) { r.POINTID = "P%d%s%%"; }),
         "2023-11-14 22:13:20 VAL P%d%s%% New=12.500000 Old=9.000000\r"},
        {"79 characters are not cut",
         Event(1,
               [](auto& r) {
                   // With this POINTID and status text, the line is exactly 79 characters before
                   // its CR.
                   r.POINTID = "ABCDEFGHIJKLMNOPQRSTUV";
                   r.OLDSTSTXT = "closed safely";
               }),
         "2023-11-14 22:13:20 STS ABCDEFGHIJKLMNOPQRSTUV New=1(open) Old=0(closed safely)\r"},
        {"longer lines are cut to 79 characters",
         Event(1,
               [](auto& r) {
                   r.POINTID = "ABCDEFGHIJKLMNOPQRSTUV";
                   // This text makes the line longer than 79 characters. Only the first 79 are
                   // kept, ending in "full c", and the CR is still added.
                   r.NEWSTSTXT = "open and running at full capacit";
               }),
         "2023-11-14 22:13:20 STS ABCDEFGHIJKLMNOPQRSTUV New=1(open and running at full c\r"},
    };
    for (const LineCase& c : cases) {
        // EXPECT_STREQ compares the characters, so EventLineText must return a C string.
        EXPECT_STREQ(EventLineText(c.record), c.pszExpected) << c.pszName;
    }
}

TEST_F(EventLineTest, LineGoesToPortAndConsoleUnchanged) {
    constexpr int kPort = 5;
    plat::PseudoTerminal printer;
    ASSERT_TRUE(printer.IsOpen());
    setenv("KRCOMPORT6", printer.SlavePath().c_str(), 1);
    ASSERT_TRUE(ComSetParams(kPort, 9600, 8, 'E', 1));
    ASSERT_TRUE(ComOpen(kPort));
    // A 2 s write time-out bounds how long the send can wait on the pseudo-terminal.
    ComSetWriteTimeout(kPort, 2000);

    // The %s in the POINTID shows the line is passed on as text and not used as a format, on both
    // the port and the console.
    const EventLogRecord record = Event(1, [](auto& r) { r.POINTID = "100%s"; });
    const std::string strLine = "2023-11-14 22:13:20 STS 100%s New=1(open) Old=0(closed)\r";
    CapturedConsole console;
    FormatEventLine(kPort, record, console.File());
    EXPECT_EQ(printer.ReadUntilQuiet(100), strLine);
    // The console gets the same bytes as the port, with a newline after the CR.
    EXPECT_EQ(console.Text(), strLine + "\n");

    ComClose(kPort);
    unsetenv("KRCOMPORT6");
}

TEST_F(EventLineTest, FailedSendIsReportedOnConsole) {
    // Port 6 is never opened here, so the send fails and the console gets the line after "Error
    // sending", still with its CR and a newline.
    constexpr int kClosedPort = 6;
    CapturedConsole console;
    FormatEventLine(kClosedPort, Event(11), console.File());
    EXPECT_EQ(console.Text(), "Error sending 2023-11-14 22:13:20 UNKNOWN EVENT\r\n");
}

}  // namespace
