/*
 * Strips spaces, tabs, carriage returns and line feeds from either end of a string in place. A
 * null pointer is ignored.
 */
#include "kr/KrTrim.h"

#include <cstring>

namespace {

constexpr const char* kWhite = " \t\n\r";

}  // namespace

void KrTrimRight(char* psz) {
    if (psz == nullptr) return;
    size_t stLen = strlen(psz);
    while (stLen > 0 && strchr(kWhite, psz[stLen - 1]) != nullptr) --stLen;
    psz[stLen] = '\0';
}

void KrTrimLeft(char* psz) {
    if (psz == nullptr) return;
    const size_t stSkip = strspn(psz, kWhite);
    // The + 1 moves the terminator along with the kept text.
    if (stSkip > 0) memmove(psz, psz + stSkip, strlen(psz + stSkip) + 1);
}
