// Record lengths by block type. Fixed lengths come from the block type; the variable ones are
// read from the record, and every field read for that lies inside the bytes at hand.
#include <array>

#include "TelegramRecords.h"
#include "linkcore/telegram.h"

namespace {

// Fixed record lengths by block type; 0 marks a type whose length is read from the record or
// that the driver does not know.
constexpr std::array<uint8_t, 25> kFixedLength = {
    0,   // 0: unknown
    4,   // 1
    2,   // 2: alive
    12,  // 3: station time
    10,  // 4: status
    8,   // 5: value
    0,   // 6: counted
    4,   // 7: status information
    4,   // 8
    2,   // 9
    10,  // 10: status
    8,   // 11: value
    10,  // 12: dynamic limit
    0,   // 13: counted
    10,  // 14: status
    4,   // 15: status only
    12,  // 16: limit, delay or parameters
    0,   // 17: initial update, own length
    0,   // 18: text, own length
    2,   // 19
    4,   // 20
    4,   // 21: receipt
    4,   // 22
    6,   // 23
    0,   // 24: file transfer, own length
};

// 2 plus the 16-bit words at offsets 4, 4 + stStride, ... (as many as the count at offset 0).
size_t CountedLength(std::span<const uint8_t> rec, size_t stStride) {
    if (rec.size() < 2) return kUnreadableLength;
    const uint16_t cWords = TgGet16(rec.data());
    size_t stLength = 2;
    for (size_t i = 0, stAt = 4; i < cWords; ++i, stAt += stStride) {
        if (stAt + 2 > rec.size()) return kUnreadableLength;
        stLength += TgGet16(&rec[stAt]);
    }
    return stLength;
}

}  // namespace

std::optional<size_t> RecordLength(uint8_t ucType, std::span<const uint8_t> rec) {
    switch (ucType) {
        case 6:
            return CountedLength(rec, 4);
        case 13:
            // How a station lays out these records is not known; the words that give their
            // length follow each other at 5-byte steps.
            return CountedLength(rec, 5);
        case BT_INITIAL_UPDATE:
            return rec.size() < 2 ? kUnreadableLength : TgGet16(rec.data());
        case 18: {
            // L, object, then L - 6 bytes of text and 2 bytes the driver does not use.
            if (rec.size() < 2) return kUnreadableLength;
            const uint16_t usLength = TgGet16(rec.data());
            return usLength < 6 ? 0 : usLength;
        }
        case 24: {
            // The file-transfer header is little-endian; its length word covers the whole record.
            if (rec.size() < 6) return kUnreadableLength;
            const uint16_t usLength = static_cast<uint16_t>(rec[4] | (rec[5] << 8));
            return usLength < 6 ? 0 : usLength;
        }
        default:
            if (ucType < kFixedLength.size() && kFixedLength[ucType] != 0) {
                return kFixedLength[ucType];
            }
            return std::nullopt;
    }
}

bool InitialUpdateLengthValid(size_t stLength) {
    constexpr size_t kFixedPart = 16;
    constexpr size_t kMaxLimitBytes = 64;
    return stLength >= kFixedPart && stLength - kFixedPart <= kMaxLimitBytes;
}
