// Telegrams between the stations and the driver: a 6-byte header and blocks of records, numbers
// inside records big-endian.
//
// | byte | field       | meaning                                                              |
// |------|-------------|----------------------------------------------------------------------|
// | 0    | destination | station address; 127 all stations; 128 a station's time broadcast   |
// | 1    | source      | sender's address                                                     |
// | 2    | sequence    | sender's counter for the block type, per telegram (8-bit, wraps)     |
// | 3    | repeat      | 0 when first sent, one more with every repeat                        |
// | 4, 5 | -           | 0                                                                    |
// | 6..  | blocks      | type, length (u16 BE, with this 4-byte header), record size, records |
//
// Records the station builds (after the block header):
//
// | type | size | record                                                                     |
// |------|------|----------------------------------------------------------------------------|
// | 2    | 2    | alive: flag, 0                                                             |
// | 3    | 12   | time, twice: year mod 100, month, day, hour, minute, second                |
// | 4    | 10   | status: object, status, value, word                                        |
// | 5    | 8    | value: object, value, word                                                 |
// | 12   | 10   | limit: object, limit number, value, word                                   |
// | 15   | 4    | event: object, status                                                      |
// | 17   | L    | initial update: L, object, status, value, b1..b4, word, n limit entries    |
// |      |      | (delay word 1, delay word 2, value); L = 16 + 8n, n at most 8               |
// | 18   | L    | string: L, object, text of L - 6 bytes, two zero bytes                     |
//
// Records the station takes: 1 acknowledgements (source, sequence, repeat, 0), 2 alive,
// 3 time, 9 acknowledgement lists, 17 general interrogation, 23 write value (object, value).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "PlcObject.h"

namespace plcsim {

constexpr uint8_t kAllStations = 127;
constexpr uint8_t kTimeBroadcast = 128;
constexpr uint8_t kHeaderSize = 6;
constexpr uint8_t kBlockHeaderSize = 4;
constexpr uint8_t kSequenceCount = 27;  // sequence counters, indexed by block type

enum BlockType : uint8_t {
    kBlockAck = 1,
    kBlockAlive = 2,
    kBlockTime = 3,
    kBlockStatus = 4,
    kBlockValue = 5,
    kBlockAckList = 9,
    kBlockLimit = 12,
    kBlockEvent = 15,
    kBlockInitialUpdate = 17,
    kBlockString = 18,
    kBlockWriteValue = 23,
};

enum : size_t {
    kPosDestination = 0,
    kPosSource = 1,
    kPosSequence = 2,
    kPosRepeat = 3,
    kMaxTelegram = 246,  // what one send-data request carries
    kMaxStringText = kMaxTelegram - kHeaderSize - kBlockHeaderSize - 6,
};

struct TelegramHead {
    uint8_t destination = 0;
    uint8_t source = 0;
    uint8_t sequence = 0;
};

// Year mod 100, month, day, hour, minute, second.
using PlcTime = std::array<uint8_t, 6>;

std::vector<uint8_t> AliveTelegram(const TelegramHead& head, uint8_t ucFlag);
std::vector<uint8_t> TimeTelegram(const TelegramHead& head, const PlcTime& time);
std::vector<uint8_t> StatusTelegram(const TelegramHead& head, uint16_t usObject, uint16_t usStatus,
                                    uint32_t ulValue, uint16_t usWord);
std::vector<uint8_t> ValueTelegram(const TelegramHead& head, uint16_t usObject, uint32_t ulValue,
                                   uint16_t usWord);
std::vector<uint8_t> LimitTelegram(const TelegramHead& head, uint16_t usObject, uint16_t usLimit,
                                   uint32_t ulValue, uint16_t usWord);
std::vector<uint8_t> EventTelegram(const TelegramHead& head, uint16_t usObject, uint16_t usStatus);
std::vector<uint8_t> InitialUpdateTelegram(const TelegramHead& head, const PlcObject& object);
// The text is at most kMaxStringText bytes (longer text is cut there).
std::vector<uint8_t> StringTelegram(const TelegramHead& head, uint16_t usObject,
                                    std::string_view svText);

// One block of a received telegram; records point into the telegram.
struct Block {
    uint8_t type = 0;
    uint8_t recordSize = 0;
    std::span<const uint8_t> records;
};

// The blocks of a received telegram, or nothing when the header or a block length does not fit
// the telegram's length.
std::optional<std::vector<Block>> SplitBlocks(std::span<const uint8_t> telegram);

inline uint16_t Get16(const uint8_t* pb) { return static_cast<uint16_t>((pb[0] << 8) | pb[1]); }
inline uint32_t Get32(const uint8_t* pb) {
    return (uint32_t{pb[0]} << 24) | (uint32_t{pb[1]} << 16) | (uint32_t{pb[2]} << 8) | pb[3];
}

}  // namespace plcsim
