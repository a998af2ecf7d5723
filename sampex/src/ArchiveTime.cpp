/*
 * Converts an archive time stamp to PC time by parsing its fields, normalizing them into a
 * calendar time and turning its Julian date and time of day into seconds.
 */
#include "ArchiveTime.h"

#include "kr/KrTime.h"
#include "kr/KrTimeConvert.h"
#include "kr/KrTimeParse.h"

uint32_t ArchiveTimeToPcTime(const char* pszText) {
    int32_t lYear = 0, lMonth = 0, lDay = 0, lHour = 0, lMinute = 0, lSecond = 0, lMs = 0;
    if (!KrParseFormatedString("YYYYMMDDhhmmss", pszText, lYear, lMonth, lDay, lHour, lMinute,
                               lSecond, lMs, false)) {
        return kNoPcTime;
    }
    KrTime time(lYear, lMonth, lDay, lHour, lMinute, lSecond, lMs);
    time.Normalize();
    return KrJulian2PcTime(time.GetJulianDate(), time.GetTimeOfDay());
}
