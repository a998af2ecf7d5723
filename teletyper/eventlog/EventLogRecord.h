// One event of the event log "_EVENTLOG" as plain values: one member per table field, named and
// ordered like the fields, so that the table class can exchange them one to one.
#pragma once

#include "kr/KrString.h"

// Event types (TYPE) that have a line of their own; 1, 2, 6, 8 and 9 are state changes.
inline constexpr long EVENT_TYPE_LIMIT = 3;
inline constexpr long EVENT_TYPE_DELAY = 4;
inline constexpr long EVENT_TYPE_TIME = 5;
inline constexpr long EVENT_TYPE_VALUE = 7;
inline constexpr long EVENT_TYPE_LOGIN = 10;

struct EventLogRecord {
    long TYPE = 0;
    long ALTYPE = 0;
    long OBJNUM = 0;
    long OLDSTATE = 0;  // state before the event
    long NEWSTATE = 0;  // state after the event
    KrString OLDSTSTXT;
    KrString NEWSTSTXT;
    long OLDLEVEL = 0;
    long NEWLEVEL = 0;
    long ALOLD = 0;
    long ALNEW = 0;
    long UTC = 0;  // event time, seconds since 1970-01-01
    long LT = 0;
    long TIMESTAMP = 0;
    long TIMELEVEL = 0;
    double VALOLD = 0.0;  // value before
    double VALNEW = 0.0;  // value after
    long USERID = 0;
    KrString USERNAME;
    bool PRINTED = false;
    bool DOPRINT = false;
    KrString POINTID;  // identifier of the data point
};
