// KrTime construction, calendar arithmetic, PC time and Normalize.
#include "kr/KrTime.h"

#include <gtest/gtest.h>

#include <ctime>

#include "kr/KrTimeConvert.h"

namespace {

// A calendar date and its Julian day number, checked both from date to day number and back through
// the getters.
struct CalendarCase {
    int32_t lYear, lMonth, lDay;
    int32_t lJulian;
};

// Century rules (1900 not a leap year, 2000 one) and both ends of the proper range.
constexpr CalendarCase CALENDAR_CASES[] = {
    {2000, 1, 1, 2451545},  {1970, 1, 1, 2440588},  {1, 1, 1, 1721426},    {9999, 12, 31, 5373484},
    {2000, 2, 29, 2451604}, {1900, 2, 28, 2415079}, {1900, 3, 1, 2415080}, {2010, 11, 2, 2455503},
};

TEST(KrTimeTest, JulianDateAndCalendarDateAgree) {
    for (const CalendarCase& c : CALENDAR_CASES) {
        SCOPED_TRACE(testing::Message() << c.lYear << '-' << c.lMonth << '-' << c.lDay);
        const KrTime time(c.lYear, c.lMonth, c.lDay, 0, 0, 0, 0);
        EXPECT_EQ(time.GetJulianDate(), c.lJulian);
        EXPECT_EQ(time.GetYear(), c.lYear);
        EXPECT_EQ(time.GetMonth(), c.lMonth);
        EXPECT_EQ(time.GetDay(), c.lDay);
    }
}

// The constructor carries an out-of-range month into the year. Month 13 of 2010 is 2011-01-01 and
// month 0 of 2011 is 2010-12-01. The two day numbers differ by 31, the length of December.
TEST(KrTimeTest, MonthsZeroAndThirteenRollIntoNeighbouringYears) {
    EXPECT_EQ(KrTime(2010, 13, 1, 0, 0, 0, 0).GetJulianDate(), 2455563);  // 2011-01-01
    EXPECT_EQ(KrTime(2011, 0, 1, 0, 0, 0, 0).GetJulianDate(), 2455532);   // 2010-12-01
}

TEST(KrTimeTest, SystemTimeUsesDayNotDayOfWeek) {
    // SYSTEMTIME's third field is the day of week and the fourth the day. Here they differ (6 and
    // 2), so reading the wrong one would move the date away from 2010-11-02.
    const SYSTEMTIME st{2010, 11, 6, 2, 13, 49, 37, 123};
    const KrTime time(st);
    EXPECT_TRUE(time.IsNotNull());
    EXPECT_EQ(time.GetJulianDate(), 2455503);
    // 13 h * 3,600,000 + 49 min * 60,000 + 37 s * 1000 + 123 ms = 49,777,123 ms.
    EXPECT_EQ(time.GetTimeOfDay(), 49777123);
}

// PC time counts unsigned seconds from 1970-01-01, Julian day 2440588. The day is 2440588 +
// seconds / 86400, and the time of day is the remainder in milliseconds.
TEST(KrTimeTest, PcTimeConversions) {
    struct PcCase {
        uint32_t ulPcTime;
        int32_t lJulian, lTimeOfDay;
    };
    // 0xFFFFFFFF is 4,294,967,295 s. That is 49,710 whole days and 23,295 s over, so the day is
    // 2440588 + 49710 = 2490298 and the time of day is 23,295,000 ms.
    constexpr PcCase CASES[] = {
        {0, 2440588, 0},
        {86399, 2440588, 86399000},
        {86401, 2440589, 1000},
        {0xFFFFFFFF, 2490298, 23295000},  // would be negative as a signed 32-bit value
    };
    for (const PcCase& c : CASES) {
        SCOPED_TRACE(c.ulPcTime);
        const KrTime time(c.ulPcTime);
        EXPECT_EQ(time.GetJulianDate(), c.lJulian);
        EXPECT_EQ(time.GetTimeOfDay(), c.lTimeOfDay);
        EXPECT_EQ(KrPcTime2Julian(c.ulPcTime), c.lJulian);
        EXPECT_EQ(KrPcTime2Tod(c.ulPcTime), c.lTimeOfDay);
        EXPECT_EQ(KrJulian2PcTime(c.lJulian, c.lTimeOfDay), c.ulPcTime);
    }
    // The conversion back drops the milliseconds: 1500 ms of day 2440589 count as one second,
    // giving 86401.
    EXPECT_EQ(KrJulian2PcTime(2440589, 1500), 86401u);
}

// Julian seconds are the day number times 86400 plus the whole seconds of the day. The 999 ms are
// lost, so the round trip comes back as 1000 ms.
TEST(KrTimeTest, JulianSecondsDropMilliseconds) {
    const KrTime time(2000, 1, 1, 0, 0, 1, 999);
    EXPECT_EQ(time.GetJulianSeconds(), 2451545LL * 86400 + 1);

    KrTime back;
    back.FromJulianSeconds(time.GetJulianSeconds());
    EXPECT_TRUE(back.IsNotNull());
    EXPECT_EQ(back.GetJulianDate(), 2451545);
    EXPECT_EQ(back.GetTimeOfDay(), 1000);
}

// A null time reports 0 Julian seconds. SetNull returns the object itself and zeroes both the day
// and the time of day.
TEST(KrTimeTest, NullTime) {
    KrTime time;
    EXPECT_FALSE(time.IsNotNull());
    EXPECT_EQ(time.GetJulianSeconds(), 0);

    time = KrTime(2010, 11, 2, 13, 49, 37, 0);
    EXPECT_TRUE(time.IsNotNull());
    EXPECT_FALSE(time.SetNull().IsNotNull());
    EXPECT_EQ(time.GetJulianDate(), 0);
    EXPECT_EQ(time.GetTimeOfDay(), 0);
}

// Normalize moves whole days between the time of day and the date in either direction, and returns
// the object it was called on. Hour 25 gives the next day at 3,600,000 ms. Second -1 gives the
// previous day at 86,399,000 ms.
TEST(KrTimeTest, NormalizeCarriesWholeDaysBothWays) {
    struct NormalizeCase {
        int32_t lHour, lSecond;
        int32_t lJulian, lTimeOfDay;
    };
    constexpr NormalizeCase CASES[] = {
        {25, 0, 2455504, 3600000},   // next day 01:00
        {48, 0, 2455505, 0},         // exactly two days
        {0, -1, 2455502, 86399000},  // previous day 23:59:59
        {-24, 0, 2455502, 0},        // exactly one day back
        {13, 0, 2455503, 46800000},  // in range: unchanged
    };
    for (const NormalizeCase& c : CASES) {
        SCOPED_TRACE(testing::Message() << "hour " << c.lHour << " second " << c.lSecond);
        // The constructor accepts hours and seconds outside their ranges; the carried results are
        // checked after Normalize.
        KrTime time(2010, 11, 2, c.lHour, 0, c.lSecond, 0);
        EXPECT_EQ(&time.Normalize(), &time);
        EXPECT_EQ(time.GetJulianDate(), c.lJulian);
        EXPECT_EQ(time.GetTimeOfDay(), c.lTimeOfDay);
    }
}

// std::time is read before and after, so the current time must fall between them. The comparison
// is in whole seconds, because KrJulian2PcTime drops the milliseconds.
TEST(KrTimeTest, CurrentUtcTimeMatchesSystemClock) {
    const std::time_t tBefore = std::time(nullptr);
    const KrTime now = KrTime::GetCurrentUtcTime();
    const std::time_t tAfter = std::time(nullptr);
    const uint32_t ulNow = KrJulian2PcTime(now.GetJulianDate(), now.GetTimeOfDay());
    EXPECT_TRUE(now.IsNotNull());
    EXPECT_GE(ulNow, static_cast<uint32_t>(tBefore));
    EXPECT_LE(ulNow, static_cast<uint32_t>(tAfter));
}

}  // namespace
