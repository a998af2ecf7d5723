// KrTime::AsSortableString: the fixed-width digit form, which sorts like the times themselves.
#include <cstdio>

#include "kr/KrAssert.h"
#include "kr/KrTime.h"
#include "kr/KrTimeConvert.h"

// Writes the 17 digits YYYYMMDDhhmmssttt, or 25 characters when 8 hex status digits come first,
// plus a terminator. A time out of range is written as asterisks of the same width. A buffer that
// is too short cuts the text.
char* KrTime::AsSortableString(char* pchBuf, size_t stBufLen, bool bWithStatus) const {
    if (bWithStatus)
        KR_ASSERT_AT(stBufLen >= 26, "KrTime", 1168);
    else
        KR_ASSERT_AT(stBufLen >= 18, "KrTime", 1184);
    // A zero-length buffer returns here, because the terminator write at stBufLen - 1 would fall
    // before the buffer.
    if (stBufLen == 0) return pchBuf;

    if (!IsInProperRange()) {
        std::snprintf(pchBuf, stBufLen, "%s",
                      bWithStatus ? "*************************" : "*****************");
    } else {
        int32_t lYear = 0, lMonth = 0, lDay = 0;
        KrJulian2Date(_lJulianDate, lYear, lMonth, lDay);
        // Example: 3723004 ms splits into 01 hours, 02 minutes, 03 seconds and 004 milliseconds.
        const int nHour = _lTimeOfDay / 3600000;
        const int nMinute = _lTimeOfDay / 60000 % 60;
        const int nSecond = _lTimeOfDay / 1000 % 60;
        const int nMillisecond = _lTimeOfDay % 1000;
        if (bWithStatus)
            std::snprintf(pchBuf, stBufLen, "%08x%04d%02d%02d%02d%02d%02d%03d",
                          static_cast<unsigned int>(_lStatus), lYear, lMonth, lDay, nHour, nMinute,
                          nSecond, nMillisecond);
        else
            std::snprintf(pchBuf, stBufLen, "%04d%02d%02d%02d%02d%02d%03d", lYear, lMonth, lDay,
                          nHour, nMinute, nSecond, nMillisecond);
    }
    pchBuf[stBufLen - 1] = '\0';
    return pchBuf;
}

KrString KrTime::AsSortableString(bool bWithStatus) const {
    char achBuf[SORTABLE_STATUS_LEN];
    return KrString(AsSortableString(achBuf, sizeof achBuf, bWithStatus));
}
