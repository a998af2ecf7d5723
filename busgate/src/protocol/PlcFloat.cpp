#include "PlcFloat.h"

#include <cmath>

namespace {

constexpr int32_t kMantissaTop = 1 << 23;  // -2^23 is the one mantissa of magnitude 2^23
constexpr int32_t kMantissaNormal = 1 << 22;
constexpr int kMaxExponent = 127;
constexpr int kMinExponent = -128;

uint32_t Pack(int nExponent, int32_t lMantissa) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(nExponent)) << 24) |
           (static_cast<uint32_t>(lMantissa) & 0xFFFFFF);
}

}  // namespace

float PlcToIeee(uint32_t ulPlc) {
    const int nExponent = static_cast<int8_t>(ulPlc >> 24);
    // Sign-extend the 24-bit mantissa.
    const int32_t lMantissa = static_cast<int32_t>(ulPlc << 8) >> 8;
    // m * 2^(e-23) is exact in a float for every normalised mantissa and still right for the
    // ones a station did not normalise, which a bit-wise exponent rebias would get wrong.
    return std::ldexp(static_cast<float>(lMantissa), nExponent - 23);
}

uint32_t IeeeToPlc(float flValue) {
    if (flValue == 0.0f || std::isnan(flValue)) return 0;
    const bool bNegative = std::signbit(flValue);
    int nExponent = 0;
    const float flFraction = std::frexp(std::fabs(flValue), &nExponent);  // in [0.5, 1)
    if (std::isinf(flValue) || nExponent > kMaxExponent) {
        return bNegative ? Pack(kMaxExponent, -kMantissaTop) : Pack(kMaxExponent, kMantissaTop - 1);
    }
    int32_t lMantissa = static_cast<int32_t>(std::ldexp(flFraction, 23));  // drops the last bit
    if (bNegative) {
        lMantissa = -lMantissa;
        // -2^22 would leave bits 23 and 22 alike; the PLC keeps its mantissas normalised.
        if (lMantissa == -kMantissaNormal) {
            lMantissa = -kMantissaTop;
            --nExponent;
        }
    }
    if (nExponent < kMinExponent) return 0;
    return Pack(nExponent, lMantissa);
}
