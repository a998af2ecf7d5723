// Delays on the bus travel as one byte: up to 120 s the seconds themselves, beyond that the
// half-minutes with bit 7 set.
#pragma once

#include <cstdint>

// The delay byte of a delay in seconds; delays beyond 127 half-minutes (3810 s) are sent as 3810 s.
uint8_t EncodeDelay(uint16_t usSeconds);

// The seconds of a received delay byte.
uint16_t DecodeDelay(uint8_t ucDelay);
