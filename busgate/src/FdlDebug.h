// The debug session's datalogger and the file transfer, as the other concerns call them.
#pragma once

#include <cstdint>
#include <span>

// Datalogger writers (any thread); nothing is logged while the datalogger is off or its ring
// lacks room. A telegram sent or received on channel nChannel with its destination SAP, and the
// transmitter's result word when it is not 0.
void DataLogTelegram(int nChannel, uint8_t ucSap, const uint8_t* pbTelegram, uint16_t usLength,
                     uint16_t usError = 0);
// A failed request with confirmation: ucTag 20 (the write failed) or 21 (no confirmation), the
// result, the channel, and the request block when there is one.
void DataLogRequestFailure(uint8_t ucTag, int nResult, int nChannel, const uint8_t* pbBlock);

// File transfer. A type-24 record received from station ucSource on bus ucBus (work-out thread).
void FtRecordReceived(uint8_t ucBus, uint8_t ucSource, std::span<const uint8_t> rec);
// The transmitter sent a type-24 telegram (bSent) or gave it up after its repeats.
void FtTelegramDone(const uint8_t* pbTelegram, uint16_t usLength, bool bSent);
// The source and destination SAP of type-24 telegrams to a station (3 and 3 until a transfer
// agrees on others).
void FtSaps(uint8_t& ucSourceSap, uint8_t& ucDestinationSap);
// True while a file is being sent: the alive cycle rests meanwhile.
bool FtSending();
