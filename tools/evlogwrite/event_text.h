// Events of the event log written as text, for evlogwrite: "FIELD=value;FIELD=value;...", the
// field names of the table in any case. A ';' or '\' inside a value is written "\;" or "\\".
// Numbers are whole numbers in the 32-bit range, VALOLD and VALNEW decimal numbers below 1e11 in
// magnitude, PRINTED and DOPRINT "T" or "F", texts at most as long as their field.
#pragma once

#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "EventLogRecord.h"

namespace evlog {

// An event that TESSERA has just logged: to be printed (PRINTED "F", DOPRINT "T") and taking
// place at lUtc; every other field 0 or empty.
EventLogRecord NewEvent(long lUtc);

// Sets the fields that svText names in record. False, with the reason in error, when a field is
// unknown, named twice, or its value is not valid for it; record may then be partly set.
bool ParseEvent(std::string_view svText, EventLogRecord& record, std::string& error);

// One event per line (each starting from NewEvent(lUtc)); blank lines and lines starting with
// '#' are skipped. False, with the line number and reason in error, at the first bad line.
bool ParseEventLines(std::istream& in, long lUtc, std::vector<EventLogRecord>& events,
                     std::string& error);

}  // namespace evlog
