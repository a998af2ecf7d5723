// A process-data object as the station holds it: its number, the form its value travels in and
// the value, status, word and limits it reports.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace plcsim {

// Limit numbers 1 to 8: an initial update carries at most eight limit entries.
constexpr uint16_t kMaxLimits = 8;

struct PlcObject {
    uint16_t number = 0;
    uint8_t station = 0;  // bus address of the station that owns it
    bool bFloat = false;  // the value travels in the PLC's floating-point format, else as integer
    uint32_t value = 0;   // in wire form: PLC float or 32-bit integer
    uint16_t status = 0;
    uint16_t word = 0;
    std::array<std::optional<uint32_t>, kMaxLimits> limits{};  // wire form, by limit number - 1
};

// The wire form of a scenario number for an object of this form: PLC float or integer.
uint32_t WireValue(bool bFloat, double dValue);

// The value plus one, for floods of rising values.
uint32_t NextValue(bool bFloat, uint32_t ulWire);

}  // namespace plcsim
