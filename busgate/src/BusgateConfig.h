// The driver's configuration record and its 288-byte little-endian file form.
//
// | offset | width | field              | meaning                                                |
// |--------|-------|--------------------|--------------------------------------------------------|
// | 0      | u16   | OwnAddress         | own bus address, 1 to 127                              |
// | 2      | char  | BoardLetter[0]     | 'A', 'B' or 0 (bus 0 not used)                         |
// | 3      | char  | BoardLetter[1]     | 'A', 'B' or 0 (bus 1 not used)                         |
// | 4      | u16   | AckDelay           | ms an acknowledgement may wait to be combined (<20 no) |
// | 6      | u16   | AliveInterval      | s between alive cycles                                 |
// | 8      | u16   | TimeMaster[0]      | first station that receives time telegrams            |
// | 10     | u16   | TimeMaster[1]      | second one                                             |
// | 12     | u16   | MaxRepeat          | repeat limit of a telegram                             |
// | 14     | u16   | RepeatDelay        | ms                                                     |
// | 16     | u16   | PartnerCount       | partner stations                                       |
// | 18     | u16   | PlcCount           | PLC stations                                           |
// | 20     | u16   | SapsPerPlc         | service access points per PLC station                  |
// | 22     | 2     | reserved           |                                                        |
// | 24     | u32   | ReceiveRingSize    | bytes of the receive ring                              |
// | 28     | u32   | TransmitRingSize   | bytes of each transmit ring                            |
// | 32     | 128   | StationAddress     | bus address of server station index 0..127 (0 = none) |
// | 160    | 64    | StationList        | partner stations, then PLC stations (bus addresses)    |
// | 224    | 64    | ServerPath         | zero-terminated path handed to the server              |
#pragma once

#include <cstddef>
#include <cstdint>

struct BusgateConfig {
    uint16_t OwnAddress = 0;
    char BoardLetter[2] = {};
    uint16_t AckDelay = 0;
    uint16_t AliveInterval = 0;
    uint16_t TimeMaster[2] = {};
    uint16_t MaxRepeat = 0;
    uint16_t RepeatDelay = 0;
    uint16_t PartnerCount = 0;
    uint16_t PlcCount = 0;
    uint16_t SapsPerPlc = 0;
    uint8_t Reserved[2] = {};
    uint32_t ReceiveRingSize = 0;
    uint32_t TransmitRingSize = 0;
    uint8_t StationAddress[128] = {};
    uint8_t StationList[64] = {};
    char ServerPath[64] = {};
};

constexpr size_t kBusgateConfigSize = 288;

// The record from the first 288 bytes of a file image (fewer bytes leave the rest zero).
BusgateConfig DecodeBusgateConfig(const uint8_t* pbFile, size_t stLength);
// The 288-byte file image of the record.
void EncodeBusgateConfig(const BusgateConfig& config, uint8_t (&abFile)[kBusgateConfigSize]);
