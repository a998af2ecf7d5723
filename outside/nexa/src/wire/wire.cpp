/*
 * Implements the little-endian codec: Store and Load place the low byte first, ByteWriter appends
 * to a growing vector, and ByteReader walks a span it does not own. Every ByteReader read goes
 * through Take, which checks the remaining length and puts the reader into a failed state that
 * later reads keep, so a decoder can read a whole structure and check Ok() once.
 */
#include "wire/wire.h"

namespace nexa {

void StoreU16(uint8_t* out, uint16_t v) {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}

void StoreU32(uint8_t* out, uint32_t v) {
    // Example: 0x11223344 is stored as 44 33 22 11.
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t LoadU16(const uint8_t* in) { return static_cast<uint16_t>(in[0] | (in[1] << 8)); }

uint32_t LoadU32(const uint8_t* in) {
    uint32_t v = 0;
    // Starts at the highest byte and shifts each one down into place, the inverse of StoreU32.
    for (int i = 3; i >= 0; --i) v = (v << 8) | in[i];
    return v;
}

void ByteWriter::U16(uint16_t v) {
    bytes_.resize(bytes_.size() + 2);
    StoreU16(bytes_.data() + bytes_.size() - 2, v);
}

void ByteWriter::U32(uint32_t v) {
    bytes_.resize(bytes_.size() + 4);
    StoreU32(bytes_.data() + bytes_.size() - 4, v);
}

void ByteWriter::Bytes(std::span<const uint8_t> data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
}

void ByteWriter::Text(std::string_view text) {
    // The 16-bit length prefix is what ByteReader::Text reads back before the bytes.
    U16(static_cast<uint16_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
}

bool ByteReader::Take(size_t n) {
    // Written as a subtraction so a huge n cannot overflow; pos_ only advances after a successful
    // Take, so it never exceeds the size and the subtraction never wraps.
    if (!ok_ || data_.size() - pos_ < n) {
        ok_ = false;
        return false;
    }
    return true;
}

uint8_t ByteReader::U8() {
    if (!Take(1)) return 0;
    // Reads before incrementing, so pos_ ends just past the byte returned.
    return data_[pos_++];
}

uint16_t ByteReader::U16() {
    if (!Take(2)) return 0;
    uint16_t v = LoadU16(&data_[pos_]);
    pos_ += 2;
    return v;
}

uint32_t ByteReader::U32() {
    if (!Take(4)) return 0;
    uint32_t v = LoadU32(&data_[pos_]);
    pos_ += 4;
    return v;
}

std::span<const uint8_t> ByteReader::Bytes(size_t n) {
    if (!Take(n)) return {};
    auto out = data_.subspan(pos_, n);
    pos_ += n;
    return out;
}

std::string ByteReader::Text(size_t maxLength) {
    uint16_t length = U16();
    // A length above maxLength fails the reader before any bytes are taken; a short buffer fails
    // it in Bytes and yields an empty string.
    if (length > maxLength) {
        ok_ = false;
        return {};
    }
    auto raw = Bytes(length);
    return std::string(raw.begin(), raw.end());
}

}  // namespace nexa
