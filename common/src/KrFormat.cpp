#include "kr/KrFormat.h"

#include <cstdio>
#include <cstring>

namespace {

// The longest format the library passes is well below this; a longer one is cut, which only
// shortens the text it produces.
constexpr size_t kMaxFormat = 4096;

// Copies the format, turning the 64-bit size prefix "I64" into "ll" ("%I64d" -> "%lld").
void TranslateFormat(const char* pszFormat, char* pchOut, size_t stOutLen) {
    size_t stOut = 0;
    const char* p = pszFormat;
    while (*p != '\0' && stOut + 1 < stOutLen) {
        if (*p != '%') {
            pchOut[stOut++] = *p++;
            continue;
        }
        pchOut[stOut++] = *p++;
        // Flags, width and precision pass unchanged up to the size prefix or conversion.
        while (*p != '\0' && strchr("-+ #0123456789.*", *p) != nullptr && stOut + 1 < stOutLen)
            pchOut[stOut++] = *p++;
        if (strncmp(p, "I64", 3) == 0 && stOut + 2 < stOutLen) {
            pchOut[stOut++] = 'l';
            pchOut[stOut++] = 'l';
            p += 3;
        } else if (*p == '%' && stOut + 1 < stOutLen) {
            pchOut[stOut++] = *p++;
        }
    }
    pchOut[stOut] = '\0';
}

}  // namespace

size_t KrVFormat(char* pchBuffer, size_t stBufLen, const char* pszFormat, va_list args) {
    if (stBufLen == 0) return 0;
    if (pszFormat == nullptr) pszFormat = "";
    char szFormat[kMaxFormat];
    TranslateFormat(pszFormat, szFormat, sizeof szFormat);
    const int nWritten = vsnprintf(pchBuffer, stBufLen, szFormat, args);
    if (nWritten < 0) {
        pchBuffer[0] = '\0';
        return 0;
    }
    return static_cast<size_t>(nWritten) < stBufLen ? static_cast<size_t>(nWritten) : stBufLen - 1;
}

size_t KrSFormat(char* pchBuffer, size_t stBufLen, const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    const size_t stLen = KrVFormat(pchBuffer, stBufLen, pszFormat, args);
    va_end(args);
    return stLen;
}

KrString KrFormatString(const char* pszFormat, ...) {
    char szText[4096] = {};
    va_list args;
    va_start(args, pszFormat);
    KrVFormat(szText, sizeof szText, pszFormat, args);
    va_end(args);
    return KrString(szText);
}
