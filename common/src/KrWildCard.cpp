#include "kr/KrWildCard.h"

namespace {

char Fold(char ch) { return (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch; }

}  // namespace

bool CheckAsteriskWildCard(const char* pszText, const char* pszPattern) {
    const char* pchText = pszText != nullptr ? pszText : "";
    const char* pchPattern = pszPattern != nullptr ? pszPattern : "";
    // Greedy matching with one backtrack point (the last "*") runs in linear-times-pattern time,
    // where naive recursion would be exponential on patterns like "*a*a*a*b".
    const char* pchStar = nullptr;
    const char* pchStarText = nullptr;
    while (*pchText != '\0') {
        if (*pchPattern == '*') {
            pchStar = pchPattern++;
            pchStarText = pchText;
        } else if (*pchPattern != '\0' && Fold(*pchPattern) == Fold(*pchText)) {
            ++pchPattern;
            ++pchText;
        } else if (pchStar != nullptr) {
            pchPattern = pchStar + 1;
            pchText = ++pchStarText;
        } else {
            return false;
        }
    }
    while (*pchPattern == '*') ++pchPattern;
    return *pchPattern == '\0';
}
