// Calendar and PC-time arithmetic. Every quotient truncates toward zero as the stored dates were
// computed that way; 64-bit intermediates keep absurd inputs from overflowing.
#include "kr/KrTimeConvert.h"

namespace {
constexpr int64_t SECONDS_PER_DAY = 86400;
}  // namespace

// Example: March 1, 2000 becomes month 0 of year 2000, which is century 20 and year 0 of that
// century. The sum is 730485 + 0 + 0 + 1 + 1721119 = 2451605.
int32_t KrDate2Julian(int32_t lYear, int32_t lMonth, int32_t lDay) {
    int64_t llYear = lYear;
    int64_t llMonth = lMonth;
    // Counting from March puts the leap day at the end of the counted year.
    if (llMonth > 2) {
        llMonth -= 3;
    } else {
        // January and February count as months 10 and 11 of the year before; January 2000 becomes
        // month 10 of 1999.
        llMonth += 9;
        llYear -= 1;
    }
    const int64_t llCentury = llYear / 100;
    const int64_t llYearOfCentury = llYear - 100 * llCentury;
    const int64_t llJulian = (146097 * llCentury) / 4 + (1461 * llYearOfCentury) / 4 +
                             (153 * llMonth + 2) / 5 + lDay + 1721119;
    return static_cast<int32_t>(llJulian);
}

void KrJulian2Date(int32_t lJulianDate, int32_t& lYear, int32_t& lMonth, int32_t& lDay) {
    // This is the inverse of KrDate2Julian. For 2451605, x is 2921943, which gives century 20 with
    // remainder 3, year of century 0, day 1 and month from March 0, that is, March 1, 2000.
    const int64_t llX = 4 * static_cast<int64_t>(lJulianDate) - 6884477;
    const int64_t llCentury = llX / 146097;
    const int64_t llDayOfCentury = (llX % 146097) / 4;
    const int64_t llX2 = 4 * llDayOfCentury + 3;
    const int64_t llYearOfCentury = llX2 / 1461;
    const int64_t llDayOfYear = ((llX2 % 1461) + 4) / 4;
    const int64_t llX3 = 5 * llDayOfYear - 3;
    const int64_t llMonthFromMarch = llX3 / 153;
    lDay = static_cast<int32_t>(((llX3 % 153) + 5) / 5);
    // Months 10 and 11 counted from March are January and February of the following year.
    if (llMonthFromMarch < 10) {
        lMonth = static_cast<int32_t>(llMonthFromMarch + 3);
        lYear = static_cast<int32_t>(100 * llCentury + llYearOfCentury);
    } else {
        lMonth = static_cast<int32_t>(llMonthFromMarch - 9);
        lYear = static_cast<int32_t>(100 * llCentury + llYearOfCentury + 1);
    }
}

int32_t KrPcTime2Julian(uint32_t ulPcTime) {
    // A PC time is in seconds since 1970, so the date is the 1970 day number plus the whole days
    // elapsed.
    return KR_JULIAN_1970 + static_cast<int32_t>(ulPcTime / SECONDS_PER_DAY);
}

int32_t KrPcTime2Tod(uint32_t ulPcTime) {
    // The result is the seconds within the day times 1000, so it ranges from 0 to 86399000.
    return static_cast<int32_t>(ulPcTime % SECONDS_PER_DAY) * 1000;
}

uint32_t KrJulian2PcTime(int32_t lJulianDate, int32_t lTimeOfDay) {
    const int64_t llSeconds =
        (static_cast<int64_t>(lJulianDate) - KR_JULIAN_1970) * SECONDS_PER_DAY + lTimeOfDay / 1000;
    return static_cast<uint32_t>(llSeconds);
}
