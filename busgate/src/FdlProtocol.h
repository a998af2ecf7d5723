// The protocol between the PLC stations and the process-data server: decoding received telegrams
// into object updates, and the server's driver messages into telegrams.
#pragma once

#include <cstdint>

// One pass of the main loop after the console keys: driver queue, alive cycle, the wait,
// general-interrogation requests and repeats.
void ProtocolPass();

// Asks for a general interrogation on the next pass (start-up, a station that came back, G key).
void RequestInterrogation();

// Decodes one received telegram (the work-out thread's step).
void ProcessTelegram(uint8_t ucBus, const uint8_t* pbTelegram, uint16_t usLength);
