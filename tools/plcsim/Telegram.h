// The telegrams a station builds and the blocks of those it receives. The header and block layout
// is linkcore/telegram.h.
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
#include "linkcore/fdl_rb.h"
#include "linkcore/telegram.h"

namespace plcsim {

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

// What a string record's text may hold once the header, the block header and the record's own
// six bytes are in the telegram.
constexpr size_t kMaxStringText = size_t{FDL_MAX_TELEGRAM} - TG_FIRST_BLOCK - BLOCK_HEADER_SIZE - 6;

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

}  // namespace plcsim
