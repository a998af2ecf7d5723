/*
 * Builds the value record an object of a given format starts with, or receives from a typed
 * number. RecordForNumber turns the number into a 32-bit long and, for floats, also into a float
 * whose raw bits go into the record. Two helpers keep both conversions within range so that no
 * cast is undefined.
 */
#include "project/project.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace nexa {
namespace {

// A number beyond the range of the target type is held at its nearest end (NaN as 0 for a long):
// converting it as it stands would be undefined.
int32_t LongOf(double value) {
    if (std::isnan(value)) return 0;
    const double whole = std::trunc(value);
    if (whole <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
        return std::numeric_limits<int32_t>::min();
    }
    if (whole >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
        return std::numeric_limits<int32_t>::max();
    }
    return static_cast<int32_t>(whole);
}

// A magnitude beyond the largest float becomes infinity of the same sign. For example, 1e39 gives
// +infinity, while 3.5 converts as it stands.
float FloatOf(double value) {
    constexpr double kMax = std::numeric_limits<float>::max();
    if (value > kMax) return std::numeric_limits<float>::infinity();
    if (value < -kMax) return -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

}  // namespace

FVAL RecordForNumber(ValueFormat format, double value) {
    FVAL record{};
    // Negative longs keep their bit pattern in the unsigned field. For example, -1 is stored as
    // 0xFFFFFFFF, and 1e10 is stored as the int32 maximum.
    auto asLong = static_cast<uint32_t>(LongOf(value));
    switch (format) {
        // A float record carries two pairs, the float's bits and the truncated long, so a reader
        // can take either form.
        case ValueFormat::kFloat:
            record.ulCount = 2;
            record.atfPairs[0] = {NEXA_TAG_FLOAT, std::bit_cast<uint32_t>(FloatOf(value))};
            record.atfPairs[1] = {NEXA_TAG_LONG, asLong};
            break;
        case ValueFormat::kLong:
            record.ulCount = 1;
            record.atfPairs[0] = {NEXA_TAG_LONG, asLong};
            break;
        case ValueFormat::kStatus:
            record.ulCount = 1;
            record.atfPairs[0] = {NEXA_TAG_STATUS, asLong};
            break;
        case ValueFormat::kWord:
            record.ulCount = 1;
            record.atfPairs[0] = {NEXA_TAG_WORD, asLong};
            break;
        // Text objects get an empty record with a count of 0.
        case ValueFormat::kText:
            break;
    }
    return record;
}

}  // namespace nexa
