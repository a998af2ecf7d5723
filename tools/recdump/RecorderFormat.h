// The recorder file: records of a 12-byte little-endian header and the recorded data, with the
// console text printed while recording written in between, as it came.
//
// | offset | width | field                                                                  |
// |--------|-------|------------------------------------------------------------------------|
// | 0      | u16   | record length: data length + 12, so 12 to 1036                         |
// | 2      | byte  | 1 when the data came in on a receive channel, else 0                   |
// | 3      | u32   | tick count when the data was logged (with time stamps), else 0         |
// | 7      | byte  | bus 0 or 1                                                             |
// | 8      | byte  | SAP                                                                    |
// | 9      | byte  | 1 when an error word ends the data, else 0                             |
// | 10, 11 | byte  | with the error word: its two bytes (the last two of the data), else 0  |
#pragma once

#include <cstddef>
#include <cstdint>

namespace recdump {

enum : size_t {
    REC_LENGTH = 0,
    REC_RECEIVED = 2,
    REC_TICK = 3,
    REC_BUS = 7,
    REC_SAP = 8,
    REC_ERROR_FLAG = 9,
    REC_ERROR_WORD = 10,
    REC_HEADER_SIZE = 12,
    REC_MAX_DATA = 1024,
    REC_MAX_LENGTH = REC_HEADER_SIZE + REC_MAX_DATA,
    REC_ERROR_WORD_SIZE = 2,
};

}  // namespace recdump
