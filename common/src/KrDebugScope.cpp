/*
 * Writes a "name {" line when a KrDebugScope is built and a "name }" line when it is destroyed,
 * both tagged with the source and line given at construction.
 */
#include "kr/KrDebugScope.h"

#include "kr/KrDebugOutput.h"
#include "kr/KrFormat.h"

namespace {

void WriteScopeLine(const char* pszName, const char* pszBrace, const char* pszSource,
                    unsigned int uLine) {
    // Name and brace together are cut to fit 96 bytes.
    char szLine[96];
    KrSFormat(szLine, sizeof szLine, "%s %s", pszName, pszBrace);
    _DebugOutput(szLine, pszSource, uLine);
}

}  // namespace

KrDebugScope::KrDebugScope(const char* pszName, const char* pszSource, unsigned int uLine)
    : _strName(pszName), _pszSource(pszSource), _uLine(uLine) {
    WriteScopeLine(_strName, "{", _pszSource, _uLine);
}

KrDebugScope::~KrDebugScope() { WriteScopeLine(_strName, "}", _pszSource, _uLine); }
