// The receiver of one bus: stores each indication in the receive ring and acknowledges the
// broadcasts that ask for it.
#pragma once

#include <cstdint>

// Free words the receive ring must keep beyond a telegram's length before it takes it.
constexpr uint32_t kReceiveMargin = 512;

// Hands one indication block (600 bytes) of bus ucBus on. False when the telegram was not stored
// (empty, malformed or no room); such a telegram is not acknowledged either, so the station
// repeats it.
bool HandOverIndication(uint8_t ucBus, const uint8_t* pbBlock);
