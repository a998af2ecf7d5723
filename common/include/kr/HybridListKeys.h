// Key orders of HybridList.
#pragma once

#include <cstring>

#include "kr/KrString.h"

// The order of a key type: Less(a, b) is true when a sorts before b. The default uses operator<
// and serves the integer keys; a key type with an order of its own (such as a 16-byte connection
// key) supplies operator< or its own order class as HybridList's third argument.
template <typename K>
struct HybridKeyOrder {
    static bool Less(const K& a, const K& b) { return a < b; }
};

// Texts compare byte by byte as unsigned characters, the comparison of the single-byte code page;
// a null text compares as "".
struct HybridTextOrder {
    static bool Less(const char* pszA, const char* pszB) {
        return std::strcmp(pszA != nullptr ? pszA : "", pszB != nullptr ? pszB : "") < 0;
    }
};

template <>
struct HybridKeyOrder<const char*> : HybridTextOrder {};
template <>
struct HybridKeyOrder<char*> : HybridTextOrder {};
template <>
struct HybridKeyOrder<KrString> : HybridTextOrder {};
