// Little- and big-endian integers in byte buffers: the one place where the engine's file formats
// (DBF, FPT, DBT, CDX), its binary fields and the fuzz inputs turn bytes into numbers and back.
//
// A buffer is any contiguous range of std::byte, unsigned char (uint8_t) or char: an array, a
// vector, a span, a string_view. Every load and store works on the bytes from at, which the
// caller keeps inside the buffer; bytes are taken as unsigned whatever the element type.
#pragma once

#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <ranges>
#include <type_traits>

namespace xbase {

// The element types a byte buffer may have.
template <typename T>
inline constexpr bool kIsByteType =
    std::is_same_v<T, std::byte> || std::is_same_v<T, unsigned char> || std::is_same_v<T, char>;

template <typename T>
concept ByteElement = kIsByteType<std::remove_cv_t<T>>;

template <typename R>
concept ByteBuffer = std::ranges::contiguous_range<R> && std::ranges::sized_range<R> &&
    ByteElement<std::ranges::range_value_t<R>>;

// Integers of 1 to 8 bytes in one byte order (compact index leaves pack their entries that
// way): LittleEndian::load(bytes, at, width), BigEndian::store(bytes, at, width, value).
template <bool kBigEndian>
struct ByteOrder {
    template <ByteBuffer R>
    static constexpr uint64_t load(const R& bytes, size_t at, size_t width) {
        const auto* p = first(bytes, at, width);
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            value |= uint64_t{static_cast<unsigned char>(p[place(i, width)])} << 8 * i;
        }
        return value;
    }

    // The low width bytes of value; the higher ones are dropped.
    template <ByteBuffer R>
    static constexpr void store(R&& bytes, size_t at, size_t width, uint64_t value) {
        using Element = std::ranges::range_value_t<R>;
        auto* p = first(bytes, at, width);
        for (size_t i = 0; i < width; ++i) {
            p[place(i, width)] = static_cast<Element>(static_cast<unsigned char>(value));
            value >>= 8;
        }
    }

private:
    template <typename R>
    static constexpr auto* first(R& bytes, size_t at, [[maybe_unused]] size_t width) {
        assert(width <= 8 && at <= std::ranges::size(bytes) &&
               width <= std::ranges::size(bytes) - at);
        return std::ranges::data(bytes) + at;
    }
    // Byte i (0 = the lowest) of a width-byte integer sits at this place from its start.
    static constexpr size_t place(size_t i, size_t width) { return kBigEndian ? width - 1 - i : i; }
};

// One width in one byte order: Le32::load(bytes, at), Be16::store(bytes, at, value).
template <std::unsigned_integral U, bool kBigEndian>
struct FixedOrder {
    template <ByteBuffer R>
    static constexpr U load(const R& bytes, size_t at) {
        return static_cast<U>(ByteOrder<kBigEndian>::load(bytes, at, sizeof(U)));
    }
    template <ByteBuffer R>
    static constexpr void store(R&& bytes, size_t at, U value) {
        ByteOrder<kBigEndian>::store(bytes, at, sizeof(U), value);
    }
};

using LittleEndian = ByteOrder<false>;
using BigEndian = ByteOrder<true>;
using Le16 = FixedOrder<uint16_t, false>;
using Le32 = FixedOrder<uint32_t, false>;
using Le64 = FixedOrder<uint64_t, false>;
using Be16 = FixedOrder<uint16_t, true>;
using Be32 = FixedOrder<uint32_t, true>;
using Be64 = FixedOrder<uint64_t, true>;

}  // namespace xbase
