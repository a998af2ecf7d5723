// Numbers read out of value records: float data are converted without undefined behaviour.
#include "CanValues.h"

#include <gtest/gtest.h>

#include <bit>
#include <limits>

namespace {

TEST(CanValues, FloatDataBecomeLongsAndOutOfRangeFloatsSaturate) {
    // Builds a float-tagged pair from the float's bits.
    const auto Float = [](float f) { return TFVAL{NEXA_TAG_FLOAT, std::bit_cast<uint32_t>(f)}; };
    struct Case {
        TFVAL tfValue;
        int32_t lExpected;
    };
    // -2.75 truncates toward zero to -2. 3e9 and infinity are at or above 2^31 and saturate to the
    // maximum, -3e9 saturates to the minimum, and NaN gives 0. A long-tagged 0xFFFFFFFF
    // reinterprets as -1, and a status datum is taken unchanged.
    const Case cases[] = {
        {Float(1.0f), 1},
        {Float(-2.75f), -2},
        {Float(3e9f), std::numeric_limits<int32_t>::max()},
        {Float(-3e9f), std::numeric_limits<int32_t>::min()},
        {Float(std::numeric_limits<float>::quiet_NaN()), 0},
        {Float(std::numeric_limits<float>::infinity()), std::numeric_limits<int32_t>::max()},
        {TFVAL{NEXA_TAG_LONG, 0xFFFFFFFFu}, -1},
        {TFVAL{NEXA_TAG_STATUS, 7}, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LongOfValue(c.tfValue), c.lExpected)
            << c.tfValue.ulTag << " " << c.tfValue.ulData;
    }
}

}  // namespace
