#include "PlcFloat.h"

#include <cmath>

namespace plcsim {
namespace {

constexpr int32_t kMantissaOne = 1 << 23;  // m / 2^23
constexpr int32_t kMantissaHalf = 1 << 22;

uint32_t Pack(int32_t nExponent, int32_t nMantissa) {
    return (static_cast<uint32_t>(static_cast<uint8_t>(nExponent)) << 24) |
           (static_cast<uint32_t>(nMantissa) & 0xFFFFFFu);
}

}  // namespace

float PlcToFloat(uint32_t ulPlc) {
    const int32_t nExponent = static_cast<int8_t>(ulPlc >> 24);
    int32_t nMantissa = static_cast<int32_t>(ulPlc & 0xFFFFFFu);
    if (nMantissa & kMantissaOne) nMantissa -= 2 * kMantissaOne;
    // ldexp is exact for normalised mantissas and also gives the right value for the
    // unnormalised ones a PLC may send, which a bit-copy of the fraction would not.
    return static_cast<float>(std::ldexp(static_cast<double>(nMantissa), nExponent - 23));
}

uint32_t FloatToPlc(float fValue) {
    if (fValue == 0.0f || !std::isfinite(fValue)) return 0;
    int nExponent = 0;
    const double dFraction = std::frexp(static_cast<double>(fValue), &nExponent);  // [0.5, 1)
    // A float has 24 significant bits, the PLC mantissa 23 besides the sign: the last one is cut.
    int32_t nMantissa = static_cast<int32_t>(std::trunc(dFraction * kMantissaOne));
    if (nMantissa == -kMantissaHalf) {
        // -2^22 would have bit 22 set in two's complement; the normalised form is -2^23 with
        // the exponent one lower.
        nMantissa = -kMantissaOne;
        --nExponent;
    }
    if (nExponent > 127) return Pack(127, fValue > 0 ? kMantissaOne - 1 : -kMantissaOne);
    if (nExponent < -128) return 0;
    return Pack(nExponent, nMantissa);
}

}  // namespace plcsim
