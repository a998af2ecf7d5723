// The PLC's floating-point format against hand-worked bytes, and round trips through it.
#include "PlcFloat.h"

#include <gtest/gtest.h>

#include <cmath>

namespace plcsim {
namespace {

TEST(PlcFloat, DecodesWorkedBytes) {
    struct Case {
        uint32_t ulPlc;
        float fValue;
    };
    const Case kCases[] = {
        {0x00000000, 0.0f},
        {0x80000000, 0.0f},                  // exponent -128, mantissa 0
        {0x05000000, 0.0f},                  // a zero mantissa is 0 whatever the exponent
        {0x41400000, std::ldexp(0.5f, 65)},  // 41 40 00 00: 0.5 * 2^65
        {0x01400000, 1.0f},
        {0x02500000, 2.5f},
        {0x00800000, -1.0f},   // mantissa -2^23
        {0x01C00000, -1.0f},   // -2^22 with the exponent one higher: the same value
        {0xFF600000, 0.375f},  // a negative exponent
        {0x00200000, 0.25f},   // an unnormalised mantissa keeps its value
    };
    for (const Case& c : kCases) {
        EXPECT_EQ(PlcToFloat(c.ulPlc), c.fValue) << std::hex << c.ulPlc;
    }
    // The same four bytes read as an integer.
    EXPECT_EQ(static_cast<int32_t>(0x41400000u), 1094713344);
}

TEST(PlcFloat, EncodesNormalisedAndRoundTrips) {
    EXPECT_EQ(FloatToPlc(0.0f), 0u);
    EXPECT_EQ(FloatToPlc(std::ldexp(0.5f, 65)), 0x41400000u);
    EXPECT_EQ(FloatToPlc(2.5f), 0x02500000u);
    EXPECT_EQ(FloatToPlc(-1.0f), 0x00800000u);  // renormalised, not 01 C0 00 00
    EXPECT_EQ(FloatToPlc(-3.0f), 0x02A00000u);
    for (float f : {1.0f, -1.0f, 0.1f, -0.1f, 123456.0f, -7.75e-20f, 3.0e30f, -2.0f}) {
        // Only the last mantissa bit of the float is cut.
        EXPECT_NEAR(PlcToFloat(FloatToPlc(f)), f, std::abs(f) * 1.2e-7f) << f;
    }
}

TEST(PlcFloat, HoldsValuesBeyondItsRange) {
    EXPECT_EQ(FloatToPlc(3.0e38f), 0x7F7FFFFFu);
    EXPECT_EQ(FloatToPlc(-3.0e38f), 0x7F800000u);
    EXPECT_EQ(FloatToPlc(1.0e-39f), 0u);
    EXPECT_EQ(PlcToFloat(0x7F7FFFFF), static_cast<float>(kPlcFloatMax));
}

}  // namespace
}  // namespace plcsim
