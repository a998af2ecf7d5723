/*
 * Turns an evaluated value into text: character values unchanged, logicals as "T" or "F", dates
 * through dateText, and numbers as the shortest text that reads back as the same double.
 */
#include "expr_text.h"

#include <charconv>

#include "expr_eval.h"

namespace xbase {

std::string valueText(const ExprValue& value) {
    switch (value.type) {
        case ExprType::kCharacter:
            return value.text;
        case ExprType::kLogical:
            return value.logical ? "T" : "F";
        case ExprType::kDate:
            return dateText(value.number);
        default: {
            char buffer[32];
            auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value.number);
            // A number whose text does not fit the 32-byte buffer comes out as "0".
            return ec == std::errc() ? std::string(buffer, end) : std::string("0");
        }
    }
}

}  // namespace xbase
