// Key bytes of a tag: character keys padded with blanks, numbers and dates as 8 order-preserving
// bytes (big-endian double, sign bit flipped or all bits inverted), logicals as 'T' or 'F'.
#pragma once

#include <string>
#include <string_view>

#include "expr_node.h"

namespace xbase::cdx {

// The fill byte that trailing counts stand for.
inline char fillOf(ExprType type) { return type == ExprType::kCharacter ? ' ' : '\0'; }
inline size_t keyLengthOf(ExprType type, size_t characterLength) {
    switch (type) {
        case ExprType::kCharacter:
            return characterLength;
        case ExprType::kLogical:
            return 1;
        default:
            return 8;
    }
}

std::string encodeNumber(double value);
double decodeNumber(std::string_view key);
// The key a seek looks for, from the caller's text: character text as given (a shorter text
// matches every key it begins), a number's decimal text, a date's YYYYMMDD, a logical's letter.
std::string seekKeyOf(std::string_view text, ExprType type, size_t keyLength);

}  // namespace xbase::cdx
