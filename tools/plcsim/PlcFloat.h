// The PLC's 32-bit floating-point format: byte 0 a signed exponent e, bytes 1-3 a signed 24-bit
// two's-complement mantissa m; value = m / 2^23 * 2^e, |m| normally in [2^22, 2^23).
#pragma once

#include <cstdint>

namespace plcsim {

// The PLC number (bytes in wire order, most significant first, as one big-endian word) as an IEEE
// single. A zero mantissa is 0 whatever the exponent; values below the float range become 0.
float PlcToFloat(uint32_t ulPlc);

// The reverse for a finite value: 0 gives 0 (all bytes 0), magnitudes beyond the PLC's range are
// held at its largest value of that sign, magnitudes below it become 0.
uint32_t FloatToPlc(float fValue);

// The largest magnitude the PLC format holds: (2^23 - 1) / 2^23 * 2^127.
constexpr double kPlcFloatMax = 0x1.fffffcp126;

}  // namespace plcsim
