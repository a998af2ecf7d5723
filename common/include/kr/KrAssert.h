// Consistency checks of the library: a failed check is logged and shown, and the program goes on.
#pragma once

// Shows "Internal data structures corrupted in\nfile: ...\nline: ...\nstatement: ..." (at most
// 199 characters) in an error box titled "ERROR".
void KrAssertBox(const char* pszStatement, const char* pszSource, unsigned int uLine);

// Writes the statement to the debug output and shows the box; returns whether bOk held.
bool KrAssertReport(bool bOk, const char* pszStatement, const char* pszSource, unsigned int uLine);

// The library's checks name their source by a short stable name and a fixed report number, so
// that reports stay comparable from one build to the next.
#define KR_ASSERT_AT(cond, source, line) \
    KrAssertReport(static_cast<bool>(cond), #cond, source, line)
