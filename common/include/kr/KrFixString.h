// Fixed-capacity string that needs no pool; the type of every error the library throws.
#pragma once

#include "kr/KrStringBase.h"

// Holds at most N bytes of text in the object itself (the byte of the base holds N). Longer texts
// are cut to N bytes. Copies copy the text, so an exception object stays valid on its own.
template <unsigned char N>
class KrFixString : public KrStringBase {
public:
    KrFixString() { Attach(""); }
    KrFixString(const char* psz) { Attach(psz); }  // NOLINT(google-explicit-constructor)
    KrFixString(const KrFixString& other) : KrStringBase() { Attach(other); }
    KrFixString& operator=(const KrFixString& other) {
        Assign(other);
        return *this;
    }
    KrFixString& operator=(const char* psz) {
        Assign(psz);
        return *this;
    }

    static constexpr unsigned char kCapacity = N;

private:
    void Attach(const char* psz) {
        _psz = _achText;
        _uchLen = N;
        Assign(psz);
    }

    char _achText[N + 1];
};
