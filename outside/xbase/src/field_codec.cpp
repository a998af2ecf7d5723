// Field value formatting and parsing.
#include "field_codec.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

#include "byte_order.h"

namespace xbase {
namespace {

// A number as written in a field or given as text: sign, integer digits, fraction digits.
struct DecimalView {
    bool negative = false;
    std::string_view intDigits;
    std::string_view fracDigits;
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool parseDecimal(std::string_view text, DecimalView& d) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) d.negative = text[i++] == '-';
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && isDigit(text[i])) ++i;
    d.intDigits = text.substr(start, i - start);
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        start = ++i;
        while (i < text.size() && isDigit(text[i])) ++i;
        d.fracDigits = text.substr(start, i - start);
    }
    while (i < text.size() && text[i] == ' ') ++i;
    return (!d.intDigits.empty() || !d.fracDigits.empty()) && i == text.size();
}

// Writes digits (the last `decimals` of them after the point) right-aligned, with a leading '-'
// when negative; asterisks when they do not fit.
bool placeDigits(std::string_view digits, size_t decimals, bool negative, std::span<char> out) {
    size_t intLength = digits.size() - decimals;
    size_t length = (negative ? 1 : 0) + digits.size() + (decimals ? 1 : 0);
    if (length > out.size()) {
        std::fill(out.begin(), out.end(), '*');
        return false;
    }
    char* p = out.data();
    std::fill(p, p + (out.size() - length), ' ');
    p += out.size() - length;
    if (negative) *p++ = '-';
    std::memcpy(p, digits.data(), intLength);
    p += intLength;
    if (decimals != 0) {
        *p++ = '.';
        std::memcpy(p, digits.data() + intLength, decimals);
    }
    return true;
}

// Rounds half away from zero to `decimals` fraction digits and writes the result right-aligned.
bool writeDecimal(const DecimalView& d, size_t decimals, std::span<char> out) {
    constexpr size_t kMaxDigits = 400;
    std::string_view intDigits = d.intDigits;
    while (intDigits.size() > 1 && intDigits.front() == '0') intDigits.remove_prefix(1);
    if (intDigits.size() + decimals + 1 > kMaxDigits || intDigits.size() > out.size()) {
        std::fill(out.begin(), out.end(), '*');
        return false;
    }
    char digits[kMaxDigits + 1];
    size_t n = 0;
    digits[n++] = '0';  // room for a carry
    for (char c : intDigits) digits[n++] = c;
    if (intDigits.empty()) digits[n++] = '0';
    for (size_t k = 0; k < decimals; ++k)
        digits[n++] = k < d.fracDigits.size() ? d.fracDigits[k] : '0';
    if (d.fracDigits.size() > decimals && d.fracDigits[decimals] >= '5') {
        size_t k = n;
        while (k-- > 0) {
            if (digits[k] != '9') {
                ++digits[k];
                break;
            }
            digits[k] = '0';
        }
    }
    size_t first = 0;
    while (first + decimals + 1 < n && digits[first] == '0') ++first;
    bool zero = true;
    for (size_t k = first; k < n && zero; ++k) zero = digits[k] == '0';
    return placeDigits(std::string_view(digits + first, n - first), decimals, d.negative && !zero,
                       out);
}

}  // namespace

bool formatDecimalText(std::string_view text, int decimals, std::span<char> out) {
    DecimalView d;
    if (!parseDecimal(text, d)) {
        std::fill(out.begin(), out.end(), ' ');
        return false;
    }
    return writeDecimal(d, static_cast<size_t>(std::max(decimals, 0)), out);
}

namespace {

// Powers of ten that doubles hold exactly; also the decimals the direct paths below handle.
constexpr double kExactPowers[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr size_t kDirectDecimals = std::size(kExactPowers) - 1;

// "00" "01" ... "99": two digits per division.
constexpr std::array<char, 200> kDigitPairs = [] {
    std::array<char, 200> pairs{};
    for (size_t i = 0; i < 100; ++i) {
        pairs[2 * i] = static_cast<char>('0' + i / 10);
        pairs[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
    return pairs;
}();

// Writes the digits of magnitude followed by `zeros` zeros, the last `decimals` of them after the
// point, as writeDecimal writes the same digits: at least one integer digit, the sign only for a
// non-zero value.
bool writeScaled(uint64_t magnitude, size_t zeros, bool negative, size_t decimals,
                 std::span<char> out) {
    char digits[48];
    char* end = digits + sizeof digits;
    char* first = end - zeros;
    std::fill(first, end, '0');
    bool zero = magnitude == 0;
    for (; magnitude >= 100; magnitude /= 100) {
        first -= 2;
        std::memcpy(first, kDigitPairs.data() + 2 * (magnitude % 100), 2);
    }
    if (magnitude >= 10) {
        first -= 2;
        std::memcpy(first, kDigitPairs.data() + 2 * magnitude, 2);
    } else {
        *--first = static_cast<char>('0' + magnitude);
    }
    while (static_cast<size_t>(end - first) <= decimals) *--first = '0';
    return placeDigits(std::string_view(first, static_cast<size_t>(end - first)), decimals,
                       negative && !zero, out);
}

}  // namespace

bool formatDouble(double value, int decimals, std::span<char> out) {
    size_t places = static_cast<size_t>(std::max(decimals, 0));
    if (std::isfinite(value) && places <= kDirectDecimals) {
        // The text below rounds the shortest decimal that reads back as value. That decimal and
        // the product here both lie within 2^-52 of value * 10^places (relative), so unless the
        // product is that close to a half, both round to the same whole number.
        double scaled = std::fabs(value) * kExactPowers[places];
        if (scaled < 0x1p52) {
            double whole = std::floor(scaled);
            double fraction = scaled - whole;
            if (std::fabs(fraction - 0.5) > scaled * 0x1p-50) {
                uint64_t magnitude = static_cast<uint64_t>(whole) + (fraction > 0.5 ? 1 : 0);
                return writeScaled(magnitude, 0, value < 0, places, out);
            }
        }
    }
    char buf[400];
    std::to_chars_result result{};
    if (std::isfinite(value)) {
        // The shortest text that reads back as the same double, so 1.005 rounds like the decimal.
        result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    }
    if (!std::isfinite(value) || result.ec != std::errc()) {
        std::fill(out.begin(), out.end(), '*');
        return false;
    }
    return formatDecimalText(std::string_view(buf, static_cast<size_t>(result.ptr - buf)), decimals,
                             out);
}

bool formatLong(long long value, int decimals, std::span<char> out) {
    size_t places = static_cast<size_t>(std::max(decimals, 0));
    if (places <= kDirectDecimals) {
        uint64_t magnitude = static_cast<uint64_t>(value);
        if (value < 0) magnitude = 0 - magnitude;
        return writeScaled(magnitude, places, value < 0, places, out);
    }
    char buf[24];
    auto result = std::to_chars(buf, buf + sizeof buf, value);
    return formatDecimalText(std::string_view(buf, static_cast<size_t>(result.ptr - buf)), decimals,
                             out);
}

namespace {

// One pass over a field's bytes for the common case: blanks, sign, at most 15 digits with one
// point, blanks. Anything else (longer numbers, ',' as the point) is left to parseDecimal.
bool parseShortNumber(std::string_view field, int64_t& mantissa, size_t& fractionDigits) {
    const char* p = field.data();
    const char* end = p + field.size();
    while (p != end && *p == ' ') ++p;
    bool negative = p != end && *p == '-';
    if (p != end && (*p == '-' || *p == '+')) ++p;
    uint64_t value = 0;
    // Digit counts come from positions, so each byte costs a compare and a multiply-add.
    auto digitRun = [&] {
        const char* start = p;
        for (unsigned d; p != end && (d = static_cast<unsigned char>(*p) - '0') < 10; ++p) {
            value = value * 10 + d;
        }
        return static_cast<size_t>(p - start);
    };
    size_t digits = digitRun();
    size_t fraction = 0;
    if (p != end && *p == '.') {
        ++p;
        fraction = digitRun();
        digits += fraction;
    }
    while (p != end && *p == ' ') ++p;
    if (p != end || digits == 0 || digits > 15) return false;
    mantissa = negative ? -static_cast<int64_t>(value) : static_cast<int64_t>(value);
    fractionDigits = fraction;
    return true;
}

}  // namespace

double parseDouble(std::string_view field) {
    int64_t mantissa = 0;
    size_t fraction = 0;
    // Mantissa and power of ten are exact doubles here, so one division rounds correctly.
    if (parseShortNumber(field, mantissa, fraction)) {
        return static_cast<double>(mantissa) / kExactPowers[fraction];
    }
    DecimalView d;
    if (!parseDecimal(field, d)) return 0.0;
    char buf[400];
    size_t n = 0;
    auto append = [&](std::string_view part) {
        size_t take = std::min(part.size(), sizeof buf - 1 - n);
        std::memcpy(buf + n, part.data(), take);
        n += take;
    };
    append(d.negative ? "-" : "");
    append(d.intDigits.empty() ? "0" : d.intDigits);
    append(".");
    append(d.fracDigits.empty() ? "0" : d.fracDigits);
    double value = 0.0;
    std::from_chars(buf, buf + n, value);
    return value;
}

long parseLong(std::string_view field) {
    int64_t mantissa = 0;
    size_t fraction = 0;
    if (parseShortNumber(field, mantissa, fraction)) {
        constexpr int64_t kPowers[] = {1,
                                       10,
                                       100,
                                       1000,
                                       10000,
                                       100000,
                                       1000000,
                                       10000000,
                                       100000000,
                                       1000000000,
                                       10000000000,
                                       100000000000,
                                       1000000000000,
                                       10000000000000,
                                       100000000000000,
                                       1000000000000000};
        // A whole number, the usual case, costs no division.
        return static_cast<long>(fraction == 0 ? mantissa : mantissa / kPowers[fraction]);
    }
    DecimalView d;
    if (!parseDecimal(field, d) || d.intDigits.empty()) return 0;
    long value = 0;
    auto [ptr, ec] =
        std::from_chars(d.intDigits.data(), d.intDigits.data() + d.intDigits.size(), value);
    if (ec != std::errc()) return 0;
    return d.negative ? -value : value;
}

bool parseMemoRef(std::string_view field, uint32_t& block) {
    block = 0;
    if (field.size() == 4) {
        block = Le32::load(field, 0);
        return true;
    }
    size_t i = field.find_first_not_of(' ');
    if (i == std::string_view::npos) return true;
    uint64_t value = 0;
    for (; i < field.size(); ++i) {
        char c = field[i];
        if (c == ' ' || c == '\0') break;
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<uint64_t>(c - '0');
        if (value > UINT32_MAX) return false;
    }
    for (; i < field.size(); ++i) {
        if (field[i] != ' ' && field[i] != '\0') return false;
    }
    block = static_cast<uint32_t>(value);
    return true;
}

void formatMemoRef(uint32_t block, std::span<char> out) {
    if (out.size() == 4) {
        Le32::store(out, 0, block);
        return;
    }
    std::fill(out.begin(), out.end(), ' ');
    if (block == 0) return;
    std::string text = std::to_string(block);
    size_t n = std::min(text.size(), out.size());
    std::memcpy(out.data() + out.size() - n, text.data() + text.size() - n, n);
}

bool isBinaryField(char type, uint32_t length, bool vfpTable) {
    switch (type) {
        case 'I':
        case 'Y':
        case 'T':
        case '0':
            return true;
        case 'B':
            return vfpTable;
        case 'M':
        case 'G':
        case 'P':
            return length == 4;
        default:
            return false;
    }
}

void storeText(std::string_view text, std::span<char> out) {
    size_t n = std::min(text.size(), out.size());
    std::memcpy(out.data(), text.data(), n);
    std::fill(out.begin() + static_cast<long>(n), out.end(), ' ');
}

}  // namespace xbase
