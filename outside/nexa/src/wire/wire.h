// Little-endian encoding of the server protocol's fields. The reader never reads past its buffer:
// a short or malformed message leaves it failed, and the caller checks Ok() before trusting it.
// Every byte of the protocol is ordered here, the frame length included.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace nexa {

void StoreU16(uint8_t* out, uint16_t v);
void StoreU32(uint8_t* out, uint32_t v);
uint16_t LoadU16(const uint8_t* in);
uint32_t LoadU32(const uint8_t* in);

// Every message is a frame: a 32-bit length, then that many bytes.
constexpr size_t kFrameHeaderBytes = 4;
inline void PutFrameLength(uint8_t* header, uint32_t length) { StoreU32(header, length); }
inline uint32_t FrameLength(const uint8_t* header) { return LoadU32(header); }

class ByteWriter {
public:
    void U8(uint8_t v) { bytes_.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void Bytes(std::span<const uint8_t> data);
    // A text: 16-bit length, then its bytes.
    void Text(std::string_view text);

    std::vector<uint8_t>& Data() { return bytes_; }
    const std::vector<uint8_t>& Data() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

class ByteReader {
public:
    explicit ByteReader(std::span<const uint8_t> data) : data_(data) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    int32_t I32() { return static_cast<int32_t>(U32()); }
    // Reads n bytes; an empty span (and a failed reader) when fewer are left.
    std::span<const uint8_t> Bytes(size_t n);
    std::string Text(size_t maxLength);

    bool Ok() const { return ok_; }
    bool AtEnd() const { return ok_ && pos_ == data_.size(); }
    size_t Remaining() const { return data_.size() - pos_; }
    void Fail() { ok_ = false; }

private:
    bool Take(size_t n);

    std::span<const uint8_t> data_;
    size_t pos_ = 0;
    bool ok_ = true;
};

}  // namespace nexa
