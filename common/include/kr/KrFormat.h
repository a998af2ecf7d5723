// printf-style formatting that also understands the "%I64d" family of 64-bit conversions.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "kr/KrString.h"

// Formats into pchBuffer (stBufLen bytes, always terminated when stBufLen > 0) like vsnprintf,
// after rewriting "%I64" conversions to their "%ll" form. Returns the number of characters
// written, which is cut to stBufLen - 1.
size_t KrVFormat(char* pchBuffer, size_t stBufLen, const char* pszFormat, va_list args);
size_t KrSFormat(char* pchBuffer, size_t stBufLen, const char* pszFormat, ...);

// Formatted text of any arguments, at most 4,095 characters.
KrString KrFormatString(const char* pszFormat, ...);
