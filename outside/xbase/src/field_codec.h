// How values are stored in the fixed-width fields of a record: numbers as right-aligned text
// rounded half away from zero (asterisks when they do not fit), dates as YYYYMMDD, logicals as
// one letter, memo references as ASCII block numbers or 4 binary bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace xbase {

// Writes value into out (width = out.size()) with decimals digits after the point, right-aligned.
// When the rounded value does not fit, fills out with '*' and gives false.
bool formatDouble(double value, int decimals, std::span<char> out);
bool formatLong(long long value, int decimals, std::span<char> out);
// The same for a number given as decimal text ("-12.345", "7", " 3.5 "); false for overflow or
// when the text is not a number (then the field is left blank).
bool formatDecimalText(std::string_view text, int decimals, std::span<char> out);

// Reads the number in a field's bytes: blanks and an optional sign, digits, one '.' or ',',
// digits. Blank, '*' or anything unreadable reads as 0.
double parseDouble(std::string_view field);
long parseLong(std::string_view field);

// Memo reference: 10 ASCII digits right-aligned (blank = none) or, for 4-byte VFP fields, uint32
// LE. parseMemoRef gives false for bytes that are neither.
bool parseMemoRef(std::string_view field, uint32_t& block);
void formatMemoRef(uint32_t block, std::span<char> out);

// True for the binary VFP types that blank to zero bytes instead of blanks.
bool isBinaryField(char type, uint32_t length, bool vfpTable);

// Copies text into a character field: left-aligned, cut to the width, blank-padded.
void storeText(std::string_view text, std::span<char> out);

}  // namespace xbase
