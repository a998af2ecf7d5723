#include "kr/KrStringBase.h"

#include <cstring>

namespace {

unsigned char CappedLength(const char* psz) {
    const size_t stLen = strlen(psz);
    return static_cast<unsigned char>(stLen > 255 ? 255 : stLen);
}

}  // namespace

KrStringBase::KrStringBase(const char* psz)
    : _psz(psz != nullptr ? psz : ""), _uchLen(CappedLength(_psz)) {}

KrStringBase::KrStringBase(const KrStringBase& other) : KrStringBase(other.GetCharPtr()) {}

KrStringBase& KrStringBase::operator=(const KrStringBase& other) {
    _psz = other.GetCharPtr();
    _uchLen = CappedLength(_psz);
    return *this;
}

void KrStringBase::Assign(const char* psz) {
    // Only derived types with a buffer of their own call this, so the cast is safe. Texts are
    // 8-bit in one code page, so a byte-wise copy never splits a character.
    char* pchBuffer = const_cast<char*>(_psz);
    if (psz == nullptr) psz = "";
    const size_t stLen = strnlen(psz, _uchLen);
    memmove(pchBuffer, psz, stLen);
    pchBuffer[stLen] = '\0';
    pchBuffer[_uchLen] = '\0';
}
