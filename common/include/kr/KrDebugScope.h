// Trace lines around a block.
#pragma once

#include "kr/KrFixString.h"

// Writes "<name> {" to the debug output on construction and "<name> }" on destruction, both with
// the given source and line. The name is cut to 79 characters.
class KrDebugScope {
public:
    KrDebugScope(const char* pszName, const char* pszSource, unsigned int uLine);
    ~KrDebugScope();
    KrDebugScope(const KrDebugScope&) = delete;
    KrDebugScope& operator=(const KrDebugScope&) = delete;

private:
    KrFixString<79> _strName;
    const char* _pszSource;
    unsigned int _uLine;
};
