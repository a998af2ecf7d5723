/*
 * Builds the printed text of one event and sends it to a serial port. EventLineText puts the
 * event's UTC time before a body chosen by TYPE in BodyText, cuts the text and appends a CR.
 * FormatEventLine sends that text through ComWrite, echoes it on the console and pauses.
 */
#include "EventLine.h"

#include <cstdint>

#include "ComPort.h"
#include "kr/KrFormat.h"
#include "kr/KrTime.h"
#include "platform/clock.h"

namespace {

KrString TimeText(const KrTime& time) { return time.AsFormatedString("YYYY-MM-DD hh:mm:ss"); }

// A time carried in a value field: its whole seconds since 1970-01-01. A value that is no such
// time (negative, beyond the 32-bit count, not a number) gives an empty text instead of a
// conversion with undefined result.
KrString ValueTimeText(double dValue) {
    // The test is written as a negated range so that NaN, for which every comparison is false,
    // also gives the empty text.
    if (!(dValue >= 0.0 && dValue < 4294967296.0)) return "";
    return TimeText(KrTime(static_cast<uint32_t>(dValue)));
}

KrString Trimmed(const KrString& str) {
    KrString strTrimmed(str);
    return strTrimmed.AllTrim();
}

// The state numbers are 32-bit in the event log.
int State(long lState) { return static_cast<int>(lState); }

KrString ValuesText(const EventLogRecord& record) {
    // %f prints six decimals, new value first: VALNEW 12.5 gives " New=12.500000".
    return KrFormatString(" New=%f", record.VALNEW) + KrFormatString(" Old=%f", record.VALOLD);
}

KrString BodyText(const EventLogRecord& record) {
    const KrString strPointId = Trimmed(record.POINTID);
    switch (record.TYPE) {
        case EVENT_TYPE_LIMIT:
            return KrFormatString("LIMIT%d ", State(record.NEWSTATE)) + strPointId +
                   ValuesText(record);
        case EVENT_TYPE_DELAY:
            // Any OLDSTATE other than 0 counts as DELAY-OUT.
            return KrString(record.OLDSTATE != 0 ? "DELAY-OUT" : "DELAY-IN") +
                   KrFormatString("%d ", State(record.NEWSTATE)) + strPointId + ValuesText(record);
        case EVENT_TYPE_TIME:
            return KrString("TIME:") + " New=" + ValueTimeText(record.VALNEW) +
                   " Old=" + ValueTimeText(record.VALOLD);
        case EVENT_TYPE_VALUE:
            return KrString("VAL ") + strPointId + ValuesText(record);
        case EVENT_TYPE_LOGIN:
            return KrString(record.NEWSTATE != 0 ? "LOGIN " : "LOGOUT ") +
                   "User=" + Trimmed(record.USERNAME);
        case 1:
        case 2:
        case 6:
        case 8:
        case 9:
            // Both states appear as number and trimmed text, for example "STS P1 New=130(HIGH)
            // Old=0(OK)".
            return KrString("STS ") + strPointId +
                   KrFormatString(" New=%d(", State(record.NEWSTATE)) + Trimmed(record.NEWSTSTXT) +
                   KrFormatString(") Old=%d(", State(record.OLDSTATE)) + Trimmed(record.OLDSTSTXT) +
                   ")";
        default:
            // Other types print no point, state or values.
            return "UNKNOWN EVENT";
    }
}

}  // namespace

KrString EventLineText(const EventLogRecord& record) {
    const KrString strText =
        TimeText(KrTime(static_cast<uint32_t>(record.UTC))) + " " + BodyText(record);
    // Left cuts the text before the CR is appended, so a long body loses its end but the line
    // still ends in CR.
    return strText.Left(EVENT_LINE_MAX_TEXT) + "\r";
}

void FormatEventLine(int nPortIndex, const EventLogRecord& record, FILE* pfConsole) {
    const KrString strLine = EventLineText(record);
    if (ComWrite(nPortIndex, strLine, static_cast<size_t>(strLine.GetLength()))) {
        std::fputs(strLine, pfConsole);
    } else {
        std::fprintf(pfConsole, "Error sending %s", strLine.GetCharPtr());
    }
    std::fputs("\n", pfConsole);
    // The pause follows every event, whether the send succeeded or not.
    plat::SleepMs(30);
}
