/*
 * Turns key values into bytes whose plain byte order follows value order, and back. Numbers and
 * dates become 8 big-endian bytes, and seekKeyOf gives a caller's search text the same form as the
 * stored keys of its type.
 */
#include "cdx_key.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include "byte_order.h"
#include "cdx_layout.h"
#include "expr_eval.h"
#include "field_codec.h"

namespace xbase::cdx {

std::string encodeNumber(double value) {
    if (value == 0) value = 0;  // -0.0 sorts as 0
    auto bits = std::bit_cast<uint64_t>(value);
    // Non-negatives get the sign bit set and negatives are inverted, so 1.0 (0x3FF0000000000000)
    // becomes 0xBFF0000000000000 and -1.0 becomes 0x400FFFFFFFFFFFFF, sorting below it.
    bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
    std::string bytes(8, '\0');
    Be64::store(bytes, 0, bits);
    return bytes;
}

double decodeNumber(std::string_view key) {
    uint64_t bits = BigEndian::load(key, 0, std::min<size_t>(key.size(), 8));
    // A set high bit marks a non-negative value, so it is cleared; otherwise every bit is inverted
    // back.
    bits = (bits >> 63) != 0 ? bits & ~(uint64_t{1} << 63) : ~bits;
    return std::bit_cast<double>(bits);
}

std::string seekKeyOf(std::string_view text, ExprType type, size_t keyLength) {
    switch (type) {
        case ExprType::kCharacter:
            return std::string(text.substr(0, keyLength));
        case ExprType::kLogical:
            return std::string_view("TtYy").find(text.empty() ? ' ' : text[0]) != std::string::npos
                       ? "T"
                       : "F";
        case ExprType::kDate:
            return encodeNumber(julianDay(text));
        default:
            return encodeNumber(parseDouble(text));
    }
}

}  // namespace xbase::cdx
