// Quoting and unquoting of the byte form.
#include "ByteForm.h"

#include <algorithm>
#include <array>
#include <string>

namespace {

// Built at compile time. A byte is quoted when it is a control byte other than line feed, '=',
// '<', '&', or 0x7F and above. For example, tab 0x09 becomes "=09".
constexpr std::array<bool, 256> MakeQuotedBytes() {
    std::array<bool, 256> abQuoted{};
    for (int n = 0; n < 256; ++n) {
        abQuoted[n] = (n < 0x20 && n != 0x0A) || n == '=' || n == '<' || n == '&' || n >= 0x7F;
    }
    return abQuoted;
}

constexpr std::array<bool, 256> kabQuoted = MakeQuotedBytes();
constexpr char kachHexDigits[] = "0123456789ABCDEF";

// -1 marks a character that is not a hex digit, so the caller keeps that '=' as a literal.
int HexValue(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
}

// Grows the buffer to hold stNeeded bytes; it never shrinks, so a long memo is paid for once.
char* Reserve(std::string& strBuffer, size_t stNeeded) {
    if (strBuffer.size() < stNeeded) strBuffer.resize(stNeeded);
    return strBuffer.data();
}

}  // namespace

char* QuoteBytesInto(std::string_view bytes, char* pchOut) {
    for (char ch : bytes) {
        auto uch = static_cast<unsigned char>(ch);
        if (kabQuoted[uch]) {
            *pchOut++ = '=';
            *pchOut++ = kachHexDigits[uch >> 4];
            *pchOut++ = kachHexDigits[uch & 0x0F];
        } else {
            *pchOut++ = ch;
        }
    }
    return pchOut;
}

std::string_view QuoteBytes(std::string_view bytes) {
    thread_local std::string strBuffer;
    // Each byte takes at most three characters, so 4 bytes need at most 12.
    char* pchStart = Reserve(strBuffer, 3 * bytes.size() + 1);
    char* pchEnd = QuoteBytesInto(bytes, pchStart);
    return std::string_view(pchStart, static_cast<size_t>(pchEnd - pchStart));
}

std::string_view UnquoteBytes(std::string_view text) {
    thread_local std::string strBuffer;
    // The output is never longer than the input, because each escape turns three characters into
    // one byte.
    char* pchOut = Reserve(strBuffer, text.size() + 1);
    char* pchStart = pchOut;
    // The text between two "=" is copied as a whole.
    for (size_t st = 0; st < text.size();) {
        // find gives npos when no '=' is left; the min clamps it to the end so the last run is
        // copied.
        size_t stEquals = std::min(text.find('=', st), text.size());
        text.copy(pchOut, stEquals - st, st);
        pchOut += stEquals - st;
        st = stEquals;
        if (st == text.size()) break;
        int nHigh = -1;
        int nLow = -1;
        // Two characters must follow the '='. For "a=4", st is 1 and 1 + 2 < 3 fails, so the '='
        // is copied as it stands and "4" follows.
        if (st + 2 < text.size()) {
            nHigh = HexValue(text[st + 1]);
            nLow = HexValue(text[st + 2]);
        }
        if (nHigh >= 0 && nLow >= 0) {
            *pchOut++ = static_cast<char>(nHigh << 4 | nLow);
            st += 3;
        } else {
            *pchOut++ = '=';
            ++st;
        }
    }
    return std::string_view(pchStart, static_cast<size_t>(pchOut - pchStart));
}
