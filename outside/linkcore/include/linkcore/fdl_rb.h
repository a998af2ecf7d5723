// The 600-byte FDL request block: the places the library and its callers use. Little-endian
// 16- and 32-bit fields; every byte not listed here is 0 in a request.
//
// | offset | width | content                                                               |
// |--------|-------|-----------------------------------------------------------------------|
// | 4      | byte  | 80                                                                    |
// | 7      | byte  | 2                                                                     |
// | 12     | byte  | 34                                                                    |
// | 16     | u16   | length field: send data length + 14; 40 SAP activation; 246 other SAP |
// |        |       | requests; in an indication: telegram length + 14                      |
// | 19     | u16   | size of the data area (260 send data and await indication, 242 bus     |
// |        |       | parameters, 40 SAP requests)                                          |
// | 21     | u16   | offset of the data area: 80                                           |
// | 34     | byte  | opcode: 0 request, 1 confirmation, 2 indication                       |
// | 35     | byte  | 34                                                                    |
// | 38     | u16   | service code                                                          |
// | 42     | byte  | source SAP (in an indication: the sender's SAP)                       |
// | 43     | byte  | destination SAP (in an indication: the SAP it arrived at)             |
// | 44     | byte  | remote station address (in an indication: the sender)                 |
// | 45     | byte  | remote segment: 255                                                   |
// | 52     | byte  | received data length (telegram length + 2; preset 255 when awaiting)  |
// | 59     | byte  | send data length (data length + 2 for send data; 1 await indication)  |
// | 60     | u16   | link status of a confirmation                                         |
// | 80     | 260   | data area 1: send data has the telegram's offset in it at byte 0 (12) |
// |        |       | and the telegram at 92; an indication has its telegram at 92; a bus   |
// |        |       | parameter confirmation has the own address at 81                      |
// | 340    | 260   | data area 2                                                           |
#pragma once

#include <cstdint>
#include <cstring>

enum : uint16_t {
    FDL_RB_SIZE = 600,
    FDL_RB_LENGTH = 16,
    FDL_RB_DATA_SIZE = 19,
    FDL_RB_DATA_OFFSET = 21,
    FDL_RB_OPCODE = 34,
    FDL_RB_SERVICE = 38,
    FDL_RB_SSAP = 42,
    FDL_RB_DSAP = 43,
    FDL_RB_REM_ADD = 44,
    FDL_RB_REM_SEGMENT = 45,
    FDL_RB_RECEIVE_LENGTH = 52,
    FDL_RB_SEND_LENGTH = 59,
    FDL_RB_LINK_STATUS = 60,
    FDL_RB_DATA1 = 80,
    FDL_RB_DATA2 = 340,
    FDL_RB_TELEGRAM = 92,  // where send data and indications carry the telegram
    FDL_RB_DATA_AREA = 260,
    FDL_MAX_TELEGRAM = 246,  // the send data length byte holds telegram length + 4
};

enum : uint8_t {
    FDL_OPCODE_REQUEST = 0,
    FDL_OPCODE_CONFIRMATION = 1,
    FDL_OPCODE_INDICATION = 2,
};

enum : uint16_t {
    FDL_SDA = 0,  // send data with acknowledge
    FDL_SDN = 1,  // send data without acknowledge (destination 127)
    FDL_READ_BUS_PARAMS = 11,
    FDL_SAP_ACTIVATE = 14,
    FDL_AWAIT_INDICATION = 31,
};

// Link status of a confirmation.
enum : uint16_t {
    FDL_LS_OK = 0,
    FDL_LS_UE = 1,
    FDL_LS_RR = 2,   // no receive resource at the remote SAP
    FDL_LS_RS = 3,   // remote SAP not activated
    FDL_LS_LS = 16,  // local SAP not activated
    FDL_LS_NA = 17,  // no station, or no answer in time
    FDL_LS_IV = 21,  // invalid parameters in the request
};

enum : uint8_t { FDL_BROADCAST = 127 };

inline void FdlPut16(uint8_t* pbBlock, size_t stOffset, uint16_t usValue);

// Zeroes the block and sets the bytes every block carries (80 at 4, 2 at 7, 34 at 12 and 35,
// the data area's offset, remote segment 255), its opcode, service code and data area size.
inline void FdlInitBlock(uint8_t* pbBlock, uint8_t ucOpcode, uint16_t usService,
                         uint16_t usDataSize) {
    std::memset(pbBlock, 0, FDL_RB_SIZE);
    pbBlock[4] = 80;
    pbBlock[7] = 2;
    pbBlock[12] = 34;
    pbBlock[35] = 34;
    FdlPut16(pbBlock, FDL_RB_DATA_SIZE, usDataSize);
    FdlPut16(pbBlock, FDL_RB_DATA_OFFSET, FDL_RB_DATA1);
    pbBlock[FDL_RB_OPCODE] = ucOpcode;
    FdlPut16(pbBlock, FDL_RB_SERVICE, usService);
    pbBlock[FDL_RB_REM_SEGMENT] = 255;
}

inline uint16_t FdlGet16(const uint8_t* pbBlock, size_t stOffset) {
    return static_cast<uint16_t>(pbBlock[stOffset] | (pbBlock[stOffset + 1] << 8));
}
inline void FdlPut16(uint8_t* pbBlock, size_t stOffset, uint16_t usValue) {
    pbBlock[stOffset] = static_cast<uint8_t>(usValue);
    pbBlock[stOffset + 1] = static_cast<uint8_t>(usValue >> 8);
}
