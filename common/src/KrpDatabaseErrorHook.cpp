// The engine's errors as lines of the error output.
#include "kr/KrDebugOutput.h"
#include "kr/KrFormat.h"
#include "kr/KrpDatabaseError.h"
#include "platform/system_error.h"

void DatabaseErrorHook(CODE4* /*pcode4*/, int nErrCode, long lExtraCode, const char* pszText1,
                       const char* pszText2, const char* pszText3) {
    // Taken first: the lines written below must not show their own system error instead.
    const int nLastError = plat::GetLastError();
    // Numbers are formatted on the stack, so that an engine out of pool memory is still reported.
    char szNumber[64];

    _ErrorOutputToWnd("Datenbank-Fehler:");
    KrSFormat(szNumber, sizeof szNumber, "%d", nErrCode);
    _ErrorOutputToWnd(szNumber);
    _ErrorOutputToWnd(KrpErrorText(nErrCode));
    KrSFormat(szNumber, sizeof szNumber, "%ld", lExtraCode);
    _ErrorOutputToWnd(szNumber);
    for (const char* pszText : {pszText1, pszText2, pszText3}) {
        if (pszText != nullptr) _ErrorOutputToWnd(pszText);
    }
    KrSFormat(szNumber, sizeof szNumber, "GetLastError: %d", nLastError);
    _ErrorOutputToWnd(szNumber);
}
