// Windows-shaped plain types that the suite's file formats and interfaces are written in.
#pragma once

#include <cstdint>

// Field order as on Windows; all fields are UTC when they come from plat::GetSystemTimeUtc.
struct SYSTEMTIME {
    uint16_t wYear;
    uint16_t wMonth;
    uint16_t wDayOfWeek;
    uint16_t wDay;
    uint16_t wHour;
    uint16_t wMinute;
    uint16_t wSecond;
    uint16_t wMilliseconds;
};

struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
