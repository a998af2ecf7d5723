// Little- and big-endian integers in byte buffers: the one place where the engine's file formats
// (DBF, FPT, DBT, CDX), its binary fields and the fuzz inputs turn bytes into numbers and back.
//
// A buffer is any contiguous range of std::byte, unsigned char (uint8_t) or char: an array, a
// vector, a span, a string_view. Every function works on width bytes from at, which the caller
// keeps inside the buffer; bytes are taken as unsigned whatever the element type.
#pragma once

#include <cassert>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <ranges>
#include <type_traits>

namespace xbase {

template <typename T>
concept ByteElement =
    std::same_as<std::remove_cv_t<T>, std::byte> || std::same_as < std::remove_cv_t<T>,
unsigned char > || std::same_as<std::remove_cv_t<T>, char>;

template <typename R>
concept ByteBuffer = std::ranges::contiguous_range<R> && std::ranges::sized_range<R> &&
    ByteElement<std::ranges::range_value_t<R>>;

namespace byte_order_detail {

// Byte i (0 = the lowest) of a width-byte integer sits at this place from its start.
constexpr size_t place(size_t i, size_t width, bool bigEndian) {
    return bigEndian ? width - 1 - i : i;
}

template <bool kBigEndian>
struct Load {
    // width bytes (1 to 8) from at.
    template <ByteBuffer R>
    constexpr uint64_t operator()(const R& bytes, size_t at, size_t width) const {
        assert(width <= 8 && at <= std::ranges::size(bytes) &&
               width <= std::ranges::size(bytes) - at);
        const auto* p = std::ranges::data(bytes) + at;
        uint64_t value = 0;
        for (size_t i = 0; i < width; ++i) {
            value |= uint64_t{static_cast<unsigned char>(p[place(i, width, kBigEndian)])} << 8 * i;
        }
        return value;
    }
};

template <bool kBigEndian>
struct Store {
    // The low width bytes (1 to 8) of value to at; the higher ones are dropped.
    template <ByteBuffer R>
    constexpr void operator()(R&& bytes, size_t at, size_t width, uint64_t value) const {
        assert(width <= 8 && at <= std::ranges::size(bytes) &&
               width <= std::ranges::size(bytes) - at);
        using Element = std::ranges::range_value_t<R>;
        auto* p = std::ranges::data(bytes) + at;
        for (size_t i = 0; i < width; ++i) {
            p[place(i, width, kBigEndian)] =
                static_cast<Element>(static_cast<unsigned char>(value));
            value >>= 8;
        }
    }
};

template <std::unsigned_integral U, bool kBigEndian>
struct LoadFixed {
    template <ByteBuffer R>
    constexpr U operator()(const R& bytes, size_t at) const {
        return static_cast<U>(Load<kBigEndian>{}(bytes, at, sizeof(U)));
    }
};

template <std::unsigned_integral U, bool kBigEndian>
struct StoreFixed {
    template <ByteBuffer R>
    constexpr void operator()(R&& bytes, size_t at, U value) const {
        Store<kBigEndian>{}(bytes, at, sizeof(U), value);
    }
};

}  // namespace byte_order_detail

// Integers of any width up to 8 bytes (compact index leaves pack their entries that way):
// loadLe(bytes, at, width), storeLe(bytes, at, width, value).
inline constexpr byte_order_detail::Load<false> loadLe;
inline constexpr byte_order_detail::Load<true> loadBe;
inline constexpr byte_order_detail::Store<false> storeLe;
inline constexpr byte_order_detail::Store<true> storeBe;

// Fixed widths: loadLe32(bytes, at), storeBe16(bytes, at, value).
inline constexpr byte_order_detail::LoadFixed<uint16_t, false> loadLe16;
inline constexpr byte_order_detail::LoadFixed<uint32_t, false> loadLe32;
inline constexpr byte_order_detail::LoadFixed<uint64_t, false> loadLe64;
inline constexpr byte_order_detail::LoadFixed<uint16_t, true> loadBe16;
inline constexpr byte_order_detail::LoadFixed<uint32_t, true> loadBe32;
inline constexpr byte_order_detail::LoadFixed<uint64_t, true> loadBe64;
inline constexpr byte_order_detail::StoreFixed<uint16_t, false> storeLe16;
inline constexpr byte_order_detail::StoreFixed<uint32_t, false> storeLe32;
inline constexpr byte_order_detail::StoreFixed<uint64_t, false> storeLe64;
inline constexpr byte_order_detail::StoreFixed<uint16_t, true> storeBe16;
inline constexpr byte_order_detail::StoreFixed<uint32_t, true> storeBe32;
inline constexpr byte_order_detail::StoreFixed<uint64_t, true> storeBe64;

}  // namespace xbase
