/*
 * Derives what the writer needs from an ArchivePlan: how many physical records the file gets,
 * which logical sample each one holds, the 32 bits stored for an object's value, and the weekday
 * of a start date.
 */
#include "archive_plan.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace archgen {

int64_t ArchivePlan::PhysicalRecords() const {
    // An explicit record count wins. Otherwise the count is the filled slots: samples 13 with
    // maxRecords 10 gives 10, and a negative maxRecords gives 0.
    return records.value_or(std::max<int64_t>(0, std::min(samples, maxRecords)));
}

int64_t ArchivePlan::LogRecNoAt(int64_t nPhysRecNo) const {
    if (auto it = logRecNoOverrides.find(nPhysRecNo); it != logRecNoOverrides.end()) {
        return it->second;
    }
    // This test also covers maxRecords of zero or less, so the division below never sees zero. For
    // example, with samples 13 and maxRecords 10, slot 1 gives 1 + 10 * (11 / 10) = 11 and slot 5
    // gives 5.
    if (nPhysRecNo >= maxRecords || nPhysRecNo >= samples) return binarch::kEmptyLogRecNo;
    // The newest sample that the ring placed into this slot.
    return nPhysRecNo + maxRecords * ((samples - 1 - nPhysRecNo) / maxRecords);
}

uint32_t ValueBits(const ObjectPlan& object, int64_t nLogRecNo) {
    if (object.rawBits) return *object.rawBits;
    double value = object.start + object.step * static_cast<double>(nLogRecNo);
    if (object.valueFormat == binarch::kFormatFloat) {
        float f = static_cast<float>(value);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    }
    // Integer formats wrap modulo 2^32 like the writer's 32-bit store.
    return static_cast<uint32_t>(static_cast<int64_t>(std::llround(value)));
}

uint16_t DayOfWeek(int nYear, int nMonth, int nDay) {
    // Days since 1970-01-01 (a Thursday) by the civil-from-days inverse.
    int y = nYear - (nMonth <= 2 ? 1 : 0);
    int era = (y >= 0 ? y : y - 399) / 400;
    int yoe = y - era * 400;
    int doy = (153 * (nMonth + (nMonth > 2 ? -3 : 9)) + 2) / 5 + nDay - 1;
    int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    int64_t days = static_cast<int64_t>(era) * 146097 + doe - 719468;
    // Day 0 is a Thursday and (0 + 11) % 7 = 4. The + 11 also lifts a negative remainder, down to
    // -6, into range.
    return static_cast<uint16_t>(((days % 7) + 11) % 7);
}

}  // namespace archgen
