/*
 * Splits scenario lines into words and converts words into numbers and bytes. SplitWords handles
 * quotes, backslash escapes and '#' comments. ParseUnsigned and ParseInt32 build on ParseWide,
 * which reads decimal or 0x-prefixed hex. ParseReal reads finite decimal reals, and ParseHexBytes
 * joins hex-digit pairs into bytes.
 */
#include "ScenarioWords.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace plcsim {
namespace {

bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r'; }

int HexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Treats "0x" as a prefix only when digits follow it; a bare "0x" is then read as decimal and
// fails on the 'x'. A sign or an empty word fails.
std::optional<uint64_t> ParseWide(std::string_view svWord) {
    int nBase = 10;
    if (svWord.size() > 2 && svWord[0] == '0' && (svWord[1] == 'x' || svWord[1] == 'X')) {
        svWord.remove_prefix(2);
        nBase = 16;
    }
    uint64_t ullValue = 0;
    const auto [pEnd, ec] =
        std::from_chars(svWord.data(), svWord.data() + svWord.size(), ullValue, nBase);
    if (ec != std::errc() || pEnd != svWord.data() + svWord.size() || svWord.empty()) {
        return std::nullopt;
    }
    return ullValue;
}

}  // namespace

// Returns an empty optional only for an unclosed quote. A '#' outside quotes ends the line and
// also ends an unquoted word, so "a#b" gives just "a". Inside quotes, a backslash takes the next
// character literally, and "" gives an empty word.
std::optional<std::vector<std::string>> SplitWords(std::string_view svLine) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < svLine.size()) {
        if (IsBlank(svLine[i])) {
            ++i;
        } else if (svLine[i] == '#') {
            break;
        } else if (svLine[i] == '"') {
            std::string word;
            for (++i; i < svLine.size() && svLine[i] != '"'; ++i) {
                if (svLine[i] == '\\' && i + 1 < svLine.size()) ++i;
                word += svLine[i];
            }
            if (i == svLine.size()) return std::nullopt;
            ++i;
            words.push_back(std::move(word));
        } else {
            const size_t stStart = i;
            while (i < svLine.size() && !IsBlank(svLine[i]) && svLine[i] != '#') ++i;
            words.emplace_back(svLine.substr(stStart, i - stStart));
        }
    }
    return words;
}

std::optional<uint32_t> ParseUnsigned(std::string_view svWord, uint32_t ulMax) {
    const std::optional<uint64_t> value = ParseWide(svWord);
    if (!value || *value > ulMax) return std::nullopt;
    return static_cast<uint32_t>(*value);
}

// Negative numbers go down to -2147483648, and decimal positives up to INT32_MAX. Hex words give
// the raw 32-bit pattern, so "-1" and "0xFFFFFFFF" both give 0xFFFFFFFF. A sign also works with
// hex: "-0x10" gives -16.
std::optional<uint32_t> ParseInt32(std::string_view svWord) {
    const bool bNegative = !svWord.empty() && svWord[0] == '-';
    if (bNegative) svWord.remove_prefix(1);
    const std::optional<uint64_t> value = ParseWide(svWord);
    if (!value) return std::nullopt;
    if (bNegative) {
        if (*value > uint64_t{1} << 31) return std::nullopt;
        return static_cast<uint32_t>(-static_cast<int64_t>(*value));
    }
    if (*value > std::numeric_limits<uint32_t>::max()) return std::nullopt;
    // Decimal numbers are signed values; hexadecimal ones give the bit pattern.
    if (svWord.size() < 2 || (svWord[1] != 'x' && svWord[1] != 'X')) {
        if (*value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
            return std::nullopt;
    }
    return static_cast<uint32_t>(*value);
}

// Rejects trailing characters and any infinite or NaN result.
std::optional<double> ParseReal(std::string_view svWord) {
    double dValue = 0;
    const auto [pEnd, ec] = std::from_chars(svWord.data(), svWord.data() + svWord.size(), dValue);
    if (ec != std::errc() || pEnd != svWord.data() + svWord.size() || !std::isfinite(dValue)) {
        return std::nullopt;
    }
    return dValue;
}

// Every word must have an even number of hex digits, and the bytes of all the words are joined in
// order. An empty word list gives an empty vector.
std::optional<std::vector<uint8_t>> ParseHexBytes(const std::vector<std::string>& words) {
    std::vector<uint8_t> bytes;
    for (const std::string& word : words) {
        if (word.size() % 2 != 0) return std::nullopt;
        for (size_t i = 0; i < word.size(); i += 2) {
            const int nHigh = HexDigit(word[i]);
            const int nLow = HexDigit(word[i + 1]);
            if (nHigh < 0 || nLow < 0) return std::nullopt;
            bytes.push_back(static_cast<uint8_t>(nHigh * 16 + nLow));
        }
    }
    return bytes;
}

}  // namespace plcsim
