// Received telegrams for the protocol's tests, built from blocks of raw record bytes.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A block whose length field covers its header and the given record bytes.
inline Bytes Block(uint8_t ucType, const Bytes& records, uint8_t ucRecordSize = 0) {
    const size_t stLength = records.size() + 4;
    Bytes block{ucType, static_cast<uint8_t>(stLength >> 8), static_cast<uint8_t>(stLength),
                ucRecordSize};
    block.insert(block.end(), records.begin(), records.end());
    return block;
}

// A block header with a length field of the test's choice.
inline Bytes BlockHeader(uint8_t ucType, uint16_t usLength) {
    return {ucType, static_cast<uint8_t>(usLength >> 8), static_cast<uint8_t>(usLength), 0};
}

// Telegram from station ucSource to the driver (address 2).
inline Bytes Telegram(uint8_t ucSource, std::initializer_list<Bytes> blocks) {
    Bytes telegram{2, ucSource, 0, 0, 0, 0};
    for (const Bytes& block : blocks) telegram.insert(telegram.end(), block.begin(), block.end());
    return telegram;
}

inline Bytes Be16(uint16_t us) { return {static_cast<uint8_t>(us >> 8), static_cast<uint8_t>(us)}; }

inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
