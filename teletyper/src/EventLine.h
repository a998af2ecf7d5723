// The printed line of one event: its time, a body by event type, at most 79 characters and a CR.
#pragma once

#include <cstdio>

#include "EventLogRecord.h"
#include "kr/KrString.h"

// Longest text of a printed line; the CR that ends the line comes on top.
inline constexpr int EVENT_LINE_MAX_TEXT = 79;

// The line for the event, CR included (no line feed). The texts POINTID, NEWSTSTXT, OLDSTSTXT and
// USERNAME are used without leading or trailing blanks.
KrString EventLineText(const EventLogRecord& record);

// Sends the event's line to serial port nPortIndex and echoes it on pfConsole: the line as sent,
// or "Error sending " and the line when the port did not take all of it, then "\n"; then waits
// 30 ms. A failed send is only reported here: the caller treats the event as printed anyway.
void FormatEventLine(int nPortIndex, const EventLogRecord& record, FILE* pfConsole = stdout);
