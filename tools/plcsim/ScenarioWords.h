// The words of a scenario line and the numbers in them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plcsim {

// Splits at blanks; "..." is one word (with \" and \\ inside), '#' outside quotes ends the line.
// Nothing when a quote is not closed.
std::optional<std::vector<std::string>> SplitWords(std::string_view svLine);

// A whole decimal or 0x-hexadecimal number within [0, ulMax].
std::optional<uint32_t> ParseUnsigned(std::string_view svWord, uint32_t ulMax);

// A whole decimal number, signed, or 0x-hexadecimal for the bit pattern; within 32 bits.
std::optional<uint32_t> ParseInt32(std::string_view svWord);

// A finite decimal number.
std::optional<double> ParseReal(std::string_view svWord);

// Hexadecimal bytes: pairs of digits, words may hold several pairs.
std::optional<std::vector<uint8_t>> ParseHexBytes(const std::vector<std::string>& words);

}  // namespace plcsim
