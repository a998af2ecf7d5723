// The PLC's floating-point format in both directions.
#include "PlcFloat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

struct PlcCase {
    uint32_t ulPlc;
    float flIeee;
};

TEST(PlcFloat, PlcNumbersReadAsIeee) {
    const PlcCase kCases[] = {
        {0x00000000, 0.0f},
        {0x80000000, 0.0f},                  // exponent -128, mantissa 0
        {0x05000000, 0.0f},                  // any exponent with mantissa 0
        {0x41400000, std::ldexp(0.5f, 65)},  // 0.5 * 2^65
        {0x01400000, 1.0f},
        {0x01C00000, -1.0f},
        {0x00A00000, -0.75f},
        {0x02800000, -4.0f},  // mantissa -2^23: -1 * 2^2
        {0x7F800000, -std::ldexp(1.0f, 127)},
        {0xFF600000, 0.375f},  // exponent -1
        {0x037FFFFF, 8.0f * (1.0f - std::ldexp(1.0f, -23))},
        {0x03200000, 2.0f},                    // not normalised, still its value
        {0x81400000, std::ldexp(0.5f, -127)},  // below the normal IEEE range
    };
    for (const PlcCase& c : kCases) {
        EXPECT_EQ(PlcToIeee(c.ulPlc), c.flIeee) << std::hex << c.ulPlc;
    }
}

TEST(PlcFloat, IeeeNumbersWrittenInPlcFormat) {
    const PlcCase kCases[] = {
        {0x00000000, 0.0f},
        {0x00000000, -0.0f},
        {0x01400000, 1.0f},
        {0x00800000, -1.0f},  // -0.5 * 2^1 renormalised to -1 * 2^0
        {0x02800000, -4.0f},
        {0x00A00000, -0.75f},
        {0x41400000, std::ldexp(0.5f, 65)},
        {0x04500000, 10.0f},
        {0x7F7FFFFF, std::numeric_limits<float>::max()},  // 2^128 is beyond the PLC
        {0x7F800000, -std::numeric_limits<float>::infinity()},
        {0x00000000, std::numeric_limits<float>::denorm_min()},
        {0x00000000, std::numeric_limits<float>::quiet_NaN()},
    };
    for (const PlcCase& c : kCases) {
        EXPECT_EQ(IeeeToPlc(c.flIeee), c.ulPlc) << c.flIeee;
    }
}

TEST(PlcFloat, IeeeValuesSurviveTheRoundTripToTheLastPlcBit) {
    const float kValues[] = {1.5f,    -3.25f,  1e6f,      -1e-6f, 3.14159265f, 100.0f,
                             -0.001f, 2.0e30f, -7.5e-30f, 0.1f,   -8388607.0f, 123456.789f};
    for (float flValue : kValues) {
        // The PLC keeps 23 bits of magnitude against IEEE's 24: at most the last bit is lost.
        const float flBack = PlcToIeee(IeeeToPlc(flValue));
        EXPECT_NEAR(flBack, flValue, std::fabs(flValue) * std::ldexp(1.0f, -23)) << flValue;
        EXPECT_EQ(std::signbit(flBack), std::signbit(flValue)) << flValue;
    }
}

}  // namespace
