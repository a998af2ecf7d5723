// Telegrams between the stations and the driver, carried as the data of the FDL requests: a 6-byte
// header and blocks of records; numbers inside blocks and records are big-endian. Both ends of the
// bus read and build them with these names, so that the layout is written down once.
//
// | byte | field       | meaning                                                              |
// |------|-------------|----------------------------------------------------------------------|
// | 0    | Destination | station address; 127 all stations (no acknowledge); 128 time         |
// |      |             | broadcasts of the stations                                           |
// | 1    | Source      | sender's address                                                     |
// | 2    | Sequence    | sender's counter for the first block's type (8-bit, wraps)           |
// | 3    | Repeat      | 0 when first sent, one more with every repeat                        |
// | 4, 5 | -           | 0                                                                    |
// | 6..  | blocks      | BlockType (1..24), BlockLength (u16 BE, with this 4-byte header),    |
// |      |             | RecordSize (255 for the interrogation block), then the records       |
//
// A telegram is at most FDL_MAX_TELEGRAM bytes (linkcore/fdl_rb.h).
#pragma once

#include <cstddef>
#include <cstdint>

enum : size_t {
    TG_DESTINATION = 0,
    TG_SOURCE = 1,
    TG_SEQUENCE = 2,
    TG_REPEAT = 3,
    TG_FIRST_BLOCK = 6,
    TG_HEADER_SIZE = 6,
    BLOCK_TYPE = 0,
    BLOCK_LENGTH = 1,
    BLOCK_RECORD_SIZE = 3,
    BLOCK_HEADER_SIZE = 4,
};

enum : uint8_t {
    TG_ALL_STATIONS = 127,
    TG_TIME_BROADCAST = 128,
    BLOCK_TYPE_COUNT = 27,  // per-type sequence counters, indexed by block type
};

inline uint16_t TgGet16(const uint8_t* pb) { return static_cast<uint16_t>((pb[0] << 8) | pb[1]); }
inline uint32_t TgGet32(const uint8_t* pb) {
    return (uint32_t{pb[0]} << 24) | (uint32_t{pb[1]} << 16) | (uint32_t{pb[2]} << 8) | pb[3];
}
inline void TgPut16(uint8_t* pb, uint16_t us) {
    pb[0] = static_cast<uint8_t>(us >> 8);
    pb[1] = static_cast<uint8_t>(us);
}
inline void TgPut32(uint8_t* pb, uint32_t ul) {
    TgPut16(pb, static_cast<uint16_t>(ul >> 16));
    TgPut16(pb + 2, static_cast<uint16_t>(ul));
}
