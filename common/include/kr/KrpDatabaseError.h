// The report of the xBase engine's errors in the error output.
#pragma once

#include "xbase/xbase_api.h"

// The description of an engine error code, ending with "\r\n"; "***Unknown Error***" for a code
// without one.
const char* KrpErrorText(long lErrCode);

// The engine's error hook (KrpBase::Open installs it for the whole process). Writes, each as a
// line of its own to the error output: "Datenbank-Fehler:", the code, its description, the extra
// code, each text that is not null, and "GetLastError: " with the system error that was current
// when the engine reported.
void DatabaseErrorHook(CODE4* pcode4, int nErrCode, long lExtraCode, const char* pszText1,
                       const char* pszText2, const char* pszText3);
