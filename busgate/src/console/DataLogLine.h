// A datalogger entry as the console shows it:
//   "\r\n" [time "%.5u " with /T] bus ':' channel and SAP as two hex digits each, two blanks,
//   then each telegram byte as two lowercase hex digits and a blank
// with two more blanks each time the line passes a multiple of 80 characters. Short lines end at
// 80 characters. An error word follows as "*** hh hh" (its two bytes as logged), on a line of its
// own when the first part has reached 61 characters.
#pragma once

#include <string>

#include "DataLog.h"

struct DataLogLineStyle {
    bool bTimeStamps = false;
    bool bShortLines = false;
};

std::string FormatDataLogLine(const DataLogEntry& entry, uint8_t ucBus, DataLogLineStyle style);

// What the views and filters let through.
struct DataLogFilter {
    bool bSendView = true;
    bool bReceiveView = true;
    bool bAliveView = true;
    uint8_t ucBusMask = 3;
    uint8_t ucStation = 0;  // 0: every station
};

bool DataLogShown(const DataLogEntry& entry, uint8_t ucBus, bool bReceived,
                  const DataLogFilter& filter);
