/*
 * Checks a test condition. A passing condition returns true silently; a failing one logs the
 * statement to the debug output, shows an error box with the file, line and statement, and returns
 * false, so callers can branch on it.
 */
#include "kr/KrTestBox.h"

#include "kr/KrDebugOutput.h"
#include "kr/KrFormat.h"
#include "platform/message_box.h"

bool KrTestBox(bool bCondition, const char* pszStatement, const char* pszSource,
               unsigned int uLine) {
    if (bCondition) return true;
    if (pszStatement == nullptr) pszStatement = "";
    if (pszSource == nullptr) pszSource = "";
    char szText[512];
    KrSFormat(szText, sizeof szText, "Test failed: %s", pszStatement);
    _DebugOutput(szText, pszSource, uLine);
    KrSFormat(szText, sizeof szText, "Test failed in\nfile: %s\nline: %u\nstatement: %s", pszSource,
              uLine, pszStatement);
    plat::MessageBox("TEST FAILED", szText, plat::BoxIcon::Error);
    return false;
}
