// Value records of the process-data server built from the big-endian fields of telegram records.
#pragma once

#include <bit>
#include <cstdint>

#include "PlcFloat.h"
#include "linkcore/telegram.h"
#include "nexa/nexa.h"

// A 32-bit process value as the server takes it: the PLC float as IEEE, then the same 4 bytes as
// a signed integer.
inline FVAL ValueRecord(const uint8_t* pbValue) {
    const uint32_t ulRaw = TgGet32(pbValue);
    FVAL fvValue{};
    fvValue.ulCount = 2;
    fvValue.atfPairs[0] = {NEXA_TAG_FLOAT, std::bit_cast<uint32_t>(PlcToIeee(ulRaw))};
    fvValue.atfPairs[1] = {NEXA_TAG_LONG, ulRaw};
    return fvValue;
}

inline TFVAL StatusPair(uint16_t usStatus) { return {NEXA_TAG_STATUS, usStatus}; }
inline TFVAL WordPair(uint16_t usWord) { return {NEXA_TAG_WORD, usWord}; }
