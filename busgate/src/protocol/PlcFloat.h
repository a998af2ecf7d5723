// The PLC's 32-bit floating-point format: byte 0 a signed exponent e, bytes 1-3 a signed 24-bit
// mantissa m (two's complement); value = m / 2^23 * 2^e, |m| normally in [2^22, 2^23).
#pragma once

#include <cstdint>

// The IEEE single of a PLC number (the 4 bytes read big-endian). A mantissa of 0 is 0.
float PlcToIeee(uint32_t ulPlc);

// The PLC number of an IEEE single: normalised mantissa, negative powers of two as -2^23 with the
// exponent one lower. 0 and NaN give 0; magnitudes beyond the PLC's range give its largest number
// of that sign, those below it 0.
uint32_t IeeeToPlc(float flValue);
