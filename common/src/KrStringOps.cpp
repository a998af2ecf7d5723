// The editing operations of KrString that the dialog and converter programs use.
#include <cstring>
#include <utility>

#include "kr/KrString.h"
#include "kr/KrTrim.h"

// A negative count gives an empty string; any other count is passed to Mid from position 0, so Mid
// decides what happens when the count runs past the end.
KrString KrString::Left(int nCount) const {
    if (nCount < 0) return KrString();
    return Mid(0, nCount);
}

KrString& KrString::AllTrim() {
    // A null buffer is left as it is. Trimming the right end first shortens the text that
    // KrTrimLeft then has to move.
    if (_psz != nullptr) {
        KrTrimRight(_psz);
        KrTrimLeft(_psz);
    }
    return *this;
}

KrString& KrString::ToUpper() {
    // Only ASCII a to z are raised. Every other byte, including 8-bit letters of the code page,
    // stays as it is.
    for (char* p = _psz; p != nullptr && *p != '\0'; ++p) {
        if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - 'a' + 'A');
    }
    return *this;
}

KrString& KrString::Remove(const char* pszText) {
    // An empty pattern must return here: strncmp with length 0 always reports a match, so pchRead
    // would never advance and the loop would never end.
    if (pszText == nullptr || *pszText == '\0' || _psz == nullptr) return *this;
    const size_t stText = strlen(pszText);
    char* pchWrite = _psz;
    const char* pchRead = _psz;
    // The text is compacted in place, and the write pointer never passes the read pointer. Joined
    // text is not scanned again: removing "ab" from "aabb" copies 'a', skips "ab" and copies 'b',
    // which leaves "ab".
    while (*pchRead != '\0') {
        if (strncmp(pchRead, pszText, stText) == 0) {
            pchRead += stText;
        } else {
            *pchWrite++ = *pchRead++;
        }
    }
    *pchWrite = '\0';
    return *this;
}

namespace {

// Length of the token before the first delimiter, or -1 when the text holds none.
long TokenLength(const char* pszText, const char* pszDelimiters) {
    // strcspn returns the offset of the first delimiter, or the full length when there is none.
    // For "ab,cd" with "," the result is 2; for "abcd" the scan stops on the terminator, so the
    // result is -1.
    if (pszDelimiters == nullptr) return -1;
    const size_t stToken = strcspn(pszText, pszDelimiters);
    return pszText[stToken] != '\0' ? static_cast<long>(stToken) : -1;
}

}  // namespace

KrString KrString::ExtractToken(const char* pszDelimiters) {
    const long lToken = TokenLength(*this, pszDelimiters);
    if (lToken < 0) {
        // With no delimiter, the whole text becomes the token. *this is then reset to empty, so it
        // does not stay in a moved-from state.
        KrString strAll(std::move(*this));
        *this = KrString();
        return strAll;
    }
    return ExtractTokenStrict(pszDelimiters);
}

KrString KrString::ExtractTokenStrict(const char* pszDelimiters) {
    const long lToken = TokenLength(*this, pszDelimiters);
    // With no delimiter, the result is empty and *this is unchanged. Otherwise only one delimiter
    // is consumed: "ab,,cd" returns "ab" and leaves ",cd".
    if (lToken < 0) return KrString();
    KrString strToken = Mid(0, static_cast<int>(lToken));
    *this = _psz + lToken + 1;
    return strToken;
}
