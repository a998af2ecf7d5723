/*
 * Reports a failed assertion twice: as a debug output line and as an error message box naming the
 * source, line and statement.
 */
#include "kr/KrAssert.h"

#include "kr/KrDebugOutput.h"
#include "kr/KrFormat.h"
#include "platform/message_box.h"

void KrAssertBox(const char* pszStatement, const char* pszSource, unsigned int uLine) {
    char szText[200];
    // Text beyond the 200-byte buffer is cut, and a null source or statement prints as empty.
    KrSFormat(szText, sizeof szText,
              "Internal data structures corrupted in\nfile: %s\nline: %u\nstatement: %s",
              pszSource != nullptr ? pszSource : "", uLine,
              pszStatement != nullptr ? pszStatement : "");
    plat::MessageBox("ERROR", szText, plat::BoxIcon::Error);
}

// Returns its condition unchanged so the call can sit inside an if; only a false condition
// reports.
bool KrAssertReport(bool bOk, const char* pszStatement, const char* pszSource, unsigned int uLine) {
    if (!bOk) {
        _DebugOutput(pszStatement, pszSource, uLine);
        KrAssertBox(pszStatement, pszSource, uLine);
    }
    return bOk;
}
