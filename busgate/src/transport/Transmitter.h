// The transmitter of one bus: sends the telegram at the read position of its transmit ring and
// repeats it by the rules of its block type.
#pragma once

#include <cstdint>

// The result word of one send: 0 success; 0x100 + e write error; 0x200 + e read error; 0x300 + s
// or, for link status 2 and 3, 0x500 + s a negative confirmation; 0x400 no confirmation.
enum : uint16_t {
    kSendOk = 0,
    kSendWriteError = 0x100,
    kSendReadError = 0x200,
    kSendNegative = 0x300,
    kSendNoConfirmation = 0x400,
    kSendNotReady = 0x500,
};

// How long the transmitter waits for the confirmation of a send before it counts as lost.
constexpr uint32_t kConfirmationTimeoutMs = 2000;

// Sends one element of bus nBus's ring (which must not be empty). False when StopFlag ended the
// wait for the confirmation; the element then stays in the ring.
bool TransmitStep(int nBus);

// The result word for a link status.
uint16_t LinkStatusResult(uint16_t usLinkStatus);
