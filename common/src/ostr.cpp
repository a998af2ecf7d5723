// KrString: buffer growth, assignment, appending and the formatting constructors.
#include <cstdarg>
#include <cstdint>
#include <cstring>
#include <functional>
#include <typeinfo>

#include "kr/KrAssert.h"
#include "kr/KrFixString.h"
#include "kr/KrFormat.h"
#include "kr/KrGranularity.h"
#include "kr/KrGranularityMemoryWatcher.h"
#include "kr/KrString.h"
#include "kr/KrThrow.h"
#include "kr/KrTypeName.h"

namespace {

// Format strings longer than this are replaced by a fixed error text in FormatValue.
constexpr size_t kMaxFormatLen = 896;

// Every string block is charged to one watcher, registered when the first block is taken.
KrGranularityMemoryWatcher& StringWatcher() {
    static const KrFixString<255> strType = KrTypeName(typeid(KrString));
    static KrGranularityMemoryWatcher watcher(strType, "InternalAlloc", sizeof(KrString));
    return watcher;
}

// std::less and std::less_equal give a total order even for pointers into different objects, where
// the built-in comparison is unspecified; the block is the half-open range from pchBlock to
// pchBlock + stBlock.
bool PointsInto(const char* p, const char* pchBlock, size_t stBlock) {
    const std::less_equal<const char*> le;
    return pchBlock != nullptr && le(pchBlock, p) &&
           std::less<const char*>()(p, pchBlock + stBlock);
}

}  // namespace

KrString::KrString(const char* psz) {
    if (psz == nullptr) psz = "";
    AssignText(psz, strlen(psz));
}

KrString::KrString(const KrString& other) : KrString(other.GetCharPtr()) {}

// Takes over the block and leaves other with none, so its destructor frees nothing.
KrString::KrString(KrString&& other) noexcept : _psz(other._psz), _pgran(other._pgran) {
    other._psz = nullptr;
    other._pgran = nullptr;
}

KrString::KrString(int nValue) { FormatValue("%d", nValue); }

KrString::KrString(const char* pszFormat, unsigned char uchValue) {
    FormatValue(pszFormat, uchValue);
}
KrString::KrString(const char* pszFormat, short sValue) { FormatValue(pszFormat, sValue); }
KrString::KrString(const char* pszFormat, unsigned short usValue) {
    FormatValue(pszFormat, usValue);
}
KrString::KrString(const char* pszFormat, int nValue) { FormatValue(pszFormat, nValue); }
KrString::KrString(const char* pszFormat, unsigned int uValue) { FormatValue(pszFormat, uValue); }
KrString::KrString(const char* pszFormat, long lValue) { FormatValue(pszFormat, lValue); }
KrString::KrString(const char* pszFormat, unsigned long ulValue) {
    FormatValue(pszFormat, ulValue);
}
KrString::KrString(const char* pszFormat, const char* pszValue, long lValue) {
    FormatValue(pszFormat, pszValue, lValue);
}

KrString::~KrString() { Release(); }

KrString& KrString::operator=(const KrString& other) {
    // Goes through the const char* path, which copies the text into a block of this string's own.
    if (this != &other) *this = other.GetCharPtr();
    return *this;
}

KrString& KrString::operator=(KrString&& other) noexcept {
    if (this != &other) {
        Release();
        _psz = other._psz;
        _pgran = other._pgran;
        other._psz = nullptr;
        other._pgran = nullptr;
    }
    return *this;
}

KrString& KrString::operator=(const char* psz) {
    if (psz == nullptr) psz = "";
    AssignText(psz, strlen(psz));
    return *this;
}

KrString& KrString::operator+=(const char* psz) {
    if (psz == nullptr || *psz == '\0') return *this;
    if (_pgran != nullptr && PointsInto(psz, _psz, _pgran->GetSize())) {
        // Growing may move the text that is being appended.
        const KrString strCopy(psz);
        return *this += strCopy.GetCharPtr();
    }
    const size_t stOld = _psz != nullptr ? strlen(_psz) : 0;
    const size_t stAdd = strlen(psz);
    Grow(stOld + stAdd + 1);
    memcpy(_psz + stOld, psz, stAdd + 1);
    return *this;
}

int KrString::GetLength() const { return _psz != nullptr ? static_cast<int>(strlen(_psz)) : 0; }

KrString KrString::Mid(int nPos, int nCount) const {
    KrString str;
    const int nLen = GetLength();
    // A start outside the text gives an empty string; a negative or too large count takes the
    // rest: "abcdef".Mid(2, 10) gives "cdef".
    if (nPos < 0 || nPos >= nLen) return str;
    if (nCount < 0 || nCount > nLen - nPos) nCount = nLen - nPos;
    str.AssignText(_psz + nPos, static_cast<size_t>(nCount));
    return str;
}

KrString& KrString::AppendBackslashIfNotThere() {
    const int nLen = GetLength();
    // Appends "/" only to non-empty text not already ending in it; an empty string stays empty.
    if (nLen > 0 && _psz[nLen - 1] != '/') *this += "/";
    return *this;
}

void KrString::Grow(size_t stNeeded) {
    // Blocks never shrink: a block already large enough is kept.
    if (_pgran != nullptr && _pgran->GetSize() >= stNeeded) return;
    char* pszNew = nullptr;
    KrGranularity* pgranNew = nullptr;
    // A need of 0 or 1 gets here only without a block, since every pool block is larger; the
    // string then stays without one.
    if (stNeeded >= 2) {
        pgranNew = KrGranularity::ForSize(stNeeded);
        if (pgranNew == nullptr) KrThrow("KrString: text longer than 16777215 characters");
        pszNew = static_cast<char*>(pgranNew->Alloc(stNeeded, &StringWatcher()));
        // The block comes zero-filled, so a string without text reads as "".
        if (_psz != nullptr) strcpy(pszNew, _psz);
    }
    // The old block is freed only after the new one is in place and filled, so the copy reads from
    // live memory and the two blocks always differ.
    char* pszOld = _psz;
    KrGranularity* pgranOld = _pgran;
    _psz = pszNew;
    _pgran = pgranNew;
    if (pgranOld != nullptr) {
        pgranOld->Free(pszOld, &StringWatcher());
        KR_ASSERT_AT((void*)_psz != pszOld, "ostr", 355);
    }
}

void KrString::AssignText(const char* psz, size_t stLen) {
    Grow(stLen + 1);
    // With empty text and no block Grow takes none, so there is nothing to write.
    if (_psz == nullptr) return;
    // memmove, as the source may lie in this string's own block, for instance operator= with a
    // pointer into its own text; such text always fits the current block, so Grow leaves that
    // block where it is.
    memmove(_psz, psz, stLen);
    _psz[stLen] = '\0';
}

void KrString::Release() {
    if (_pgran != nullptr) _pgran->Free(_psz, &StringWatcher());
    _psz = nullptr;
    _pgran = nullptr;
}

// Shared by the formatting constructors; the result is formatted on the stack first and then
// copied into a block of the size it needs.
void KrString::FormatValue(const char* pszFormat, ...) {
    if (pszFormat == nullptr) pszFormat = "";
    if (strlen(pszFormat) > kMaxFormatLen) {
        *this = "*KrString: Format string too long*";
        return;
    }
    char szText[1024];
    va_list args;
    va_start(args, pszFormat);
    const size_t stLen = KrVFormat(szText, sizeof szText, pszFormat, args);
    va_end(args);
    AssignText(szText, stLen);
}

KrString operator+(const KrString& strLeft, const char* pszRight) {
    if (pszRight == nullptr) pszRight = "";
    const size_t stLeft = strlen(strLeft);
    const size_t stRight = strlen(pszRight);
    KrString str;
    // One block of the combined size is taken, instead of copying and then appending; with both
    // sides empty none is taken and the result is empty.
    str.Grow(stLeft + stRight + 1);
    if (str._psz != nullptr) {
        memcpy(str._psz, strLeft.GetCharPtr(), stLeft);
        memcpy(str._psz + stLeft, pszRight, stRight + 1);
    }
    return str;
}

KrString operator+(const KrString& strLeft, const KrString& strRight) {
    return strLeft + strRight.GetCharPtr();
}
