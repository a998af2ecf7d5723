// The common base of the library's string types: a text pointer and one byte.
#pragma once

#include <cstddef>

// A plain KrStringBase is a non-owning view: it shares another text's pointer and keeps the
// text's length (cut to 255) in its byte. KrFixString reuses the same two fields for its own
// buffer and capacity. Reading never yields a null pointer: an absent text reads as "".
class KrStringBase {
public:
    KrStringBase() = default;
    // Shares the text; the caller keeps it alive as long as this object is read.
    KrStringBase(const char* psz);  // NOLINT(google-explicit-constructor): used like the text
    KrStringBase(const KrStringBase& other);
    KrStringBase& operator=(const KrStringBase& other);

    operator const char*() const { return _psz != nullptr ? _psz : ""; }
    const char* GetCharPtr() const { return *this; }

protected:
    // For derived types whose _psz is their own buffer of _uchLen + 1 bytes (the byte is then the
    // capacity): copies at most that many bytes of psz (null counts as "") and terminates.
    void Assign(const char* psz);

    const char* _psz = nullptr;
    unsigned char _uchLen = 0;
};
