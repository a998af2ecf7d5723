// KrTime: a point in time (UTC) as julian date and milliseconds since midnight.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kr/KrString.h"
#include "platform/win_types.h"

// A plain value of three 32-bit fields. The null time ("not set") has status -1, julian date 0
// and time of day 0; a set time has status 0. Only the fixed-width digit form checks the proper
// range (0001-01-01 .. 9999-12-31, time of day 0 .. 86,399,999); every other operation computes
// with whatever the fields hold.
class KrTime {
public:
    // Julian date of 0001-01-01 and 9999-12-31, the proper range of the digit forms.
    static constexpr int32_t JULIAN_MIN = 1721426;
    static constexpr int32_t JULIAN_MAX = 5373484;
    static constexpr int32_t MS_PER_DAY = 86400000;
    // Buffer sizes the digit forms need, terminating zero included.
    static constexpr size_t SORTABLE_LEN = 18;
    static constexpr size_t SORTABLE_STATUS_LEN = 26;

    KrTime() = default;  // the null time
    // The day of week is ignored.
    explicit KrTime(const SYSTEMTIME& st);
    // Seconds since 1970-01-01 00:00:00.
    explicit KrTime(uint32_t ulPcTime);
    // No range check: a month of 0 or 13 or an hour of 25 are carried by the arithmetic.
    KrTime(int32_t lYear, int32_t lMonth, int32_t lDay, int32_t lHour, int32_t lMinute,
           int32_t lSecond, int32_t lMillisecond);

    static KrTime GetCurrentUtcTime();

    // Carries whole days out of a time of day outside 0 .. 86,399,999 into the julian date, so
    // that the fields can be turned into PC time. Returns *this.
    KrTime& Normalize();
    // Sets the time from seconds since the start of julian day 0 (signed, truncating). Returns
    // *this.
    KrTime& FromJulianSeconds(int64_t llJulianSeconds);
    // Makes this the null time. Returns *this.
    KrTime& SetNull();

    int32_t GetJulianDate() const { return _lJulianDate; }
    int32_t GetTimeOfDay() const { return _lTimeOfDay; }
    // Julian date × 86,400 + whole seconds of the day.
    int64_t GetJulianSeconds() const;
    int32_t GetYear() const;
    int32_t GetMonth() const;
    int32_t GetDay() const;
    bool IsNotNull() const { return _lStatus >= 0; }

    // Text by letter pattern: runs YYYY, YY, MM, DD, hh, mm, ss, t, tt, ttt, each followed by the
    // blank or punctuation character that ends it. Gives "" for the null time and for a pattern
    // with any other run; a time outside the proper range shows asterisks in the digits.
    KrString AsFormatedString(const KrString& strPattern) const;

    // YYYYMMDDhhmmssttt (17 digits) or, with the status, the status word as 8 hexadecimal digits
    // in front (25 characters), written into pchBuf with stBufLen as limit; asterisks for a time
    // outside the proper range. A buffer below SORTABLE_LEN (SORTABLE_STATUS_LEN) is reported as
    // an internal error and gets the text cut to its size. Returns pchBuf.
    char* AsSortableString(char* pchBuf, size_t stBufLen, bool bWithStatus = false) const;
    KrString AsSortableString(bool bWithStatus = false) const;

    // Sets the time from strText read by strPattern (KrParseFormatedString, no span mode); the
    // null time when the text does not fit the pattern. Returns *this.
    KrTime& FromFormatedString(const KrString& strPattern, const KrString& strText);

private:
    bool IsInProperRange() const;

    int32_t _lStatus = -1;
    int32_t _lJulianDate = 0;
    int32_t _lTimeOfDay = 0;
};
