// Reading numbers out of the server's value records.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "nexa/nexa.h"

// The pair's number as a long: a float-tagged datum is converted (saturating; NaN gives 0), any
// other datum is taken as it stands.
inline int32_t LongOfValue(const TFVAL& tfValue) {
    if (tfValue.ulTag != NEXA_TAG_FLOAT) return static_cast<int32_t>(tfValue.ulData);
    const float fValue = std::bit_cast<float>(tfValue.ulData);
    if (std::isnan(fValue)) return 0;
    if (fValue >= 2147483648.0f) return std::numeric_limits<int32_t>::max();
    if (fValue <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(fValue);
}
