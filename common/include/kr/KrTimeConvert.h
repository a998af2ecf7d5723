// Calendar and PC-time arithmetic behind KrTime. A PC time is an unsigned 32-bit count of seconds
// since 1970-01-01 00:00:00 UTC; julian dates count days of the proleptic Gregorian calendar.
#pragma once

#include <cstdint>

// Julian date of 1970-01-01, the origin of PC time.
inline constexpr int32_t KR_JULIAN_1970 = 2440588;

// Julian day number of a calendar date. Months 0 and 13 roll into the neighbouring years; no
// value is range checked and the result wraps to 32 bits like the stored field.
int32_t KrDate2Julian(int32_t lYear, int32_t lMonth, int32_t lDay);

// Calendar date of a julian day number (the inverse of KrDate2Julian for proper dates).
void KrJulian2Date(int32_t lJulianDate, int32_t& lYear, int32_t& lMonth, int32_t& lDay);

// Julian date and time of day (milliseconds) that a PC time stands for.
int32_t KrPcTime2Julian(uint32_t ulPcTime);
int32_t KrPcTime2Tod(uint32_t ulPcTime);

// The PC time of a julian date and time of day; the milliseconds are dropped and times outside
// 1970-01-01 .. 2106-02-07 wrap modulo 2^32.
uint32_t KrJulian2PcTime(int32_t lJulianDate, int32_t lTimeOfDay);
