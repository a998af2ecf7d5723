#include "cdx_key.h"

#include <bit>
#include <cstdint>

#include "cdx_layout.h"
#include "expr_eval.h"
#include "field_codec.h"

namespace xbase::cdx {

std::string encodeNumber(double value) {
    if (value == 0) value = 0;  // -0.0 sorts as 0
    auto bits = std::bit_cast<uint64_t>(value);
    bits = (bits >> 63) != 0 ? ~bits : bits | (uint64_t{1} << 63);
    uint8_t bytes[8];
    putBe64(bytes, bits);
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

double decodeNumber(std::string_view key) {
    uint64_t bits = 0;
    for (size_t i = 0; i < 8 && i < key.size(); ++i) {
        bits = bits << 8 | static_cast<uint8_t>(key[i]);
    }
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
