/*
 * Turns a mask that contains "#" into a set of 65,536 bits. The mask is cut at separators, each
 * piece drops its first character, the rest is read the way atoi reads it, and a number in range
 * sets its bit.
 */
#include "MaskNumbers.h"

#include <cctype>
#include <optional>
#include <string_view>

namespace {

constexpr size_t kMaxMaskCopy = 511;

bool IsSeparator(char ch) { return ch == ' ' || ch == ',' || ch == ';'; }

// The number atoi would read from the text; nothing when it lies outside the object numbers
// (atoi's result would be undefined there, and the marks are only 65,536).
std::optional<uint16_t> ReadObjectNumber(std::string_view svText) {
    size_t st = 0;
    while (st < svText.size() && std::isspace(static_cast<unsigned char>(svText[st]))) ++st;
    bool bNegative = false;
    if (st < svText.size() && (svText[st] == '+' || svText[st] == '-')) {
        bNegative = svText[st] == '-';
        ++st;
    }
    unsigned long ulValue = 0;
    for (; st < svText.size() && std::isdigit(static_cast<unsigned char>(svText[st])); ++st) {
        ulValue = ulValue * 10 + static_cast<unsigned long>(svText[st] - '0');
        // The value is checked after each digit so it never grows far past the limit. For "70000",
        // the check refuses it at the fifth digit.
        if (ulValue > 65535) return std::nullopt;
    }
    // "-0" still reads as 0, but any other negative number marks nothing.
    if (bNegative && ulValue != 0) return std::nullopt;
    return static_cast<uint16_t>(ulValue);
}

}  // namespace

MaskNumbers::MaskNumbers(const std::string& strMask) {
    if (strMask.find('#') == std::string::npos) return;
    _bHasList = true;
    const std::string_view svCopy = std::string_view(strMask).substr(0, kMaxMaskCopy);
    size_t stPos = 0;
    while (stPos < svCopy.size()) {
        while (stPos < svCopy.size() && IsSeparator(svCopy[stPos])) ++stPos;
        size_t stEnd = stPos;
        while (stEnd < svCopy.size() && !IsSeparator(svCopy[stEnd])) ++stEnd;
        if (stEnd > stPos) {
            const std::optional<uint16_t> usNumber =
                ReadObjectNumber(svCopy.substr(stPos + 1, stEnd - stPos - 1));
            if (usNumber) _bitsMarked.set(*usNumber);
        }
        stPos = stEnd;
    }
}
