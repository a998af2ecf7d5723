// KrTime: construction, field arithmetic and the calendar date.
#include "kr/KrTime.h"

#include "kr/KrTimeConvert.h"
#include "platform/clock.h"

namespace {

// 64-bit so that unchecked field values cannot overflow; the stored field keeps the low 32 bits.
int32_t TimeOfDay(int64_t llHour, int64_t llMinute, int64_t llSecond, int64_t llMillisecond) {
    // Nothing is range-checked here. For example, 1:02:03.004 gives (3600 + 120 + 3) * 1000 + 4 =
    // 3723004, and 25 hours gives more than one day's worth until Normalize is called.
    return static_cast<int32_t>((llHour * 3600 + llMinute * 60 + llSecond) * 1000 + llMillisecond);
}

}  // namespace

KrTime::KrTime(const SYSTEMTIME& st)
    : KrTime(st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond, st.wMilliseconds) {}

KrTime::KrTime(uint32_t ulPcTime)
    : _lStatus(0), _lJulianDate(KrPcTime2Julian(ulPcTime)), _lTimeOfDay(KrPcTime2Tod(ulPcTime)) {}

KrTime::KrTime(int32_t lYear, int32_t lMonth, int32_t lDay, int32_t lHour, int32_t lMinute,
               int32_t lSecond, int32_t lMillisecond)
    : _lStatus(0),
      _lJulianDate(KrDate2Julian(lYear, lMonth, lDay)),
      _lTimeOfDay(TimeOfDay(lHour, lMinute, lSecond, lMillisecond)) {}

KrTime KrTime::GetCurrentUtcTime() { return KrTime(plat::GetSystemTimeUtc()); }

KrTime& KrTime::Normalize() {
    // C++ division truncates toward zero, so a negative time of day needs the borrow below. For
    // example, -1 ms gives 0 days and -1, which becomes -1 day and 86399999. A value of 90000000
    // gives 1 day and 3600000.
    int64_t llDays = _lTimeOfDay / MS_PER_DAY;
    int64_t llRest = _lTimeOfDay % MS_PER_DAY;
    if (llRest < 0) {  // the quotient truncated toward zero: borrow one more day
        llRest += MS_PER_DAY;
        --llDays;
    }
    _lJulianDate = static_cast<int32_t>(_lJulianDate + llDays);
    _lTimeOfDay = static_cast<int32_t>(llRest);
    return *this;
}

KrTime& KrTime::FromJulianSeconds(int64_t llJulianSeconds) {
    _lStatus = 0;
    // For negative input both parts truncate toward zero: -1 second gives date 0 and time of day
    // -1000.
    _lJulianDate = static_cast<int32_t>(llJulianSeconds / 86400);
    _lTimeOfDay = static_cast<int32_t>(llJulianSeconds % 86400 * 1000);
    return *this;
}

KrTime& KrTime::SetNull() {
    *this = KrTime();
    return *this;
}

int64_t KrTime::GetJulianSeconds() const {
    // The milliseconds are dropped, so FromJulianSeconds gives back this time only to the whole
    // second.
    return static_cast<int64_t>(_lJulianDate) * 86400 + _lTimeOfDay / 1000;
}

// Each of the three getters converts the whole date again.
int32_t KrTime::GetYear() const {
    int32_t lYear = 0, lMonth = 0, lDay = 0;
    KrJulian2Date(_lJulianDate, lYear, lMonth, lDay);
    return lYear;
}

int32_t KrTime::GetMonth() const {
    int32_t lYear = 0, lMonth = 0, lDay = 0;
    KrJulian2Date(_lJulianDate, lYear, lMonth, lDay);
    return lMonth;
}

int32_t KrTime::GetDay() const {
    int32_t lYear = 0, lMonth = 0, lDay = 0;
    KrJulian2Date(_lJulianDate, lYear, lMonth, lDay);
    return lDay;
}

bool KrTime::IsInProperRange() const {
    // A proper time has a date within the supported span and a time of day from 0 to one
    // millisecond short of a full day.
    return _lJulianDate >= JULIAN_MIN && _lJulianDate <= JULIAN_MAX && _lTimeOfDay >= 0 &&
           _lTimeOfDay < MS_PER_DAY;
}
