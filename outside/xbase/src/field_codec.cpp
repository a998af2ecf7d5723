// Field value formatting and parsing.
#include "field_codec.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace xbase {
namespace {

struct Decimal {
    bool negative = false;
    std::string intPart;   // digits, no leading zeros except a lone "0"
    std::string fracPart;  // digits
};

bool parseDecimal(std::string_view text, Decimal& d) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) d.negative = text[i++] == '-';
    while (i < text.size() && text[i] == ' ') ++i;
    bool digits = false;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') d.intPart += text[i++], digits = true;
    if (i < text.size() && (text[i] == '.' || text[i] == ',')) {
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            d.fracPart += text[i++];
            digits = true;
        }
    }
    while (i < text.size() && text[i] == ' ') ++i;
    return digits && i == text.size();
}

// Rounds half away from zero to `decimals` fraction digits.
void roundDecimal(Decimal& d, size_t decimals) {
    bool up = d.fracPart.size() > decimals && d.fracPart[decimals] >= '5';
    d.fracPart.resize(decimals, '0');
    if (!up) return;
    std::string all = d.intPart + d.fracPart;
    size_t i = all.size();
    while (i > 0) {
        --i;
        if (all[i] == '9') {
            all[i] = '0';
        } else {
            ++all[i];
            break;
        }
        if (i == 0) all.insert(all.begin(), '1');
    }
    if (all.empty()) all = "1";
    d.intPart = all.substr(0, all.size() - decimals);
    d.fracPart = all.substr(all.size() - decimals);
}

bool writeDecimal(Decimal d, int decimals, std::span<char> out) {
    size_t dec = static_cast<size_t>(std::max(decimals, 0));
    roundDecimal(d, dec);
    size_t firstDigit = d.intPart.find_first_not_of('0');
    d.intPart = firstDigit == std::string::npos ? "0" : d.intPart.substr(firstDigit);
    bool zero = d.intPart == "0" && d.fracPart.find_first_not_of('0') == std::string::npos;
    std::string text = (d.negative && !zero ? "-" : "") + d.intPart;
    if (dec > 0) text += "." + d.fracPart;
    if (text.size() > out.size()) {
        std::fill(out.begin(), out.end(), '*');
        return false;
    }
    size_t pad = out.size() - text.size();
    std::fill(out.begin(), out.begin() + static_cast<long>(pad), ' ');
    std::memcpy(out.data() + pad, text.data(), text.size());
    return true;
}

}  // namespace

bool formatDecimalText(std::string_view text, int decimals, std::span<char> out) {
    Decimal d;
    if (!parseDecimal(text, d)) {
        std::fill(out.begin(), out.end(), ' ');
        return false;
    }
    return writeDecimal(std::move(d), decimals, out);
}

bool formatDouble(double value, int decimals, std::span<char> out) {
    if (!std::isfinite(value)) {
        std::fill(out.begin(), out.end(), '*');
        return false;
    }
    // The shortest text that reads back as the same double, so 1.005 rounds like the decimal.
    char buf[400];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
    if (ec != std::errc()) {
        std::fill(out.begin(), out.end(), '*');
        return false;
    }
    return formatDecimalText(std::string_view(buf, static_cast<size_t>(end - buf)), decimals, out);
}

bool formatLong(long long value, int decimals, std::span<char> out) {
    return formatDecimalText(std::to_string(value), decimals, out);
}

double parseDouble(std::string_view field) {
    Decimal d;
    if (!parseDecimal(field, d)) return 0.0;
    std::string text = (d.negative ? "-" : "") + (d.intPart.empty() ? "0" : d.intPart);
    if (!d.fracPart.empty()) text += "." + d.fracPart;
    double value = 0.0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

long parseLong(std::string_view field) {
    Decimal d;
    if (!parseDecimal(field, d) || d.intPart.empty()) return 0;
    long value = 0;
    auto [ptr, ec] = std::from_chars(d.intPart.data(), d.intPart.data() + d.intPart.size(), value);
    if (ec != std::errc()) return 0;
    return d.negative ? -value : value;
}

bool parseMemoRef(std::string_view field, uint32_t& block) {
    block = 0;
    if (field.size() == 4) {
        const auto* p = reinterpret_cast<const unsigned char*>(field.data());
        block = p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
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
        for (size_t i = 0; i < 4; ++i) out[i] = static_cast<char>(block >> (8 * i));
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
        case 'I': case 'Y': case 'T': case '0': return true;
        case 'B': return vfpTable;
        case 'M': case 'G': case 'P': return length == 4;
        default: return false;
    }
}

void storeText(std::string_view text, std::span<char> out) {
    size_t n = std::min(text.size(), out.size());
    std::memcpy(out.data(), text.data(), n);
    std::fill(out.begin() + static_cast<long>(n), out.end(), ' ');
}

}  // namespace xbase
