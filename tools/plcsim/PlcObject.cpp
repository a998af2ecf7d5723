/*
 * Converts scenario numbers to an object's wire form, and steps a wire value by one, as PLC float
 * or integer.
 */
#include "PlcObject.h"

#include "PlcFloat.h"

namespace plcsim {

uint32_t WireValue(bool bFloat, double dValue) {
    if (bFloat) return FloatToPlc(static_cast<float>(dValue));
    return static_cast<uint32_t>(static_cast<int32_t>(dValue));
}

uint32_t NextValue(bool bFloat, uint32_t ulWire) {
    if (bFloat) return FloatToPlc(PlcToFloat(ulWire) + 1.0f);
    return ulWire + 1;
}

}  // namespace plcsim
