// Trace lines of the access layer: to the debug output, or with /W to the error output.
#include "AccessTrace.h"

#include <cstdarg>

#include "BusgateGlobals.h"
#include "FdlAccess.h"
#include "FdlTexts.h"
#include "kr/KrDebugOutput.h"
#include "kr/KrFormat.h"
#include "kr/KrHexDump.h"
#include "kr/KrSystemErrorText.h"
#include "linkcore/fdl_rb.h"
#include "linkcore/linkcore.h"
#include "linkcore/scp_errors.h"
#include "platform/system_error.h"

// The text is formatted into a fixed 4096-byte buffer. The /W switch is read on every call, so
// each line goes wherever g_switches points at that moment.
void FdlTrace(const char* pszFormat, ...) {
    char szText[4096];
    va_list args;
    va_start(args, pszFormat);
    KrVFormat(szText, sizeof szText, pszFormat, args);
    va_end(args);
    if (g_switches.bErrorWindow) {
        _ErrorOutputToWnd(szText);
    } else {
        _DebugOutput(szText);
    }
}

// The opcode and the SAPs are single bytes, while the status and the service code are 16-bit
// fields read with FdlGet16. nHandle is printed as given and is not taken from the block.
void FdlTraceBlock(const char* pszWhere, const uint8_t* pbBlock, int nHandle) {
    FdlTrace("%s: opcode= %d, status= %d, service_code= %d, handle= %d, ssap= %d, dsap= %d\n",
             pszWhere, pbBlock[FDL_RB_OPCODE], FdlGet16(pbBlock, FDL_RB_LINK_STATUS),
             FdlGet16(pbBlock, FDL_RB_SERVICE), nHandle, pbBlock[FDL_RB_SSAP],
             pbBlock[FDL_RB_DSAP]);
}

// The dump always covers 64 bytes, whatever the length of the telegram in the block.
void FdlTraceDump(const uint8_t* pbBlock) {
    FdlTrace("%s", KrHexDump(pbBlock + FDL_RB_TELEGRAM, 64).GetCharPtr());
}

void LogLibraryError(const char* pszCall) {
    // errno first: asking the library for its number must not be what errno then tells.
    const int nSystemError = plat::GetLastError();
    LogLibraryError(pszCall, SCP_get_errno(), nSystemError);
}

void LogLibraryError(const char* pszCall, int nError, int nSystemError) {
    // With SCP_ERR_SYSTEM the library's number only says that a system call failed, so the line
    // shows the system error and its text instead.
    if (nError == SCP_ERR_SYSTEM) {
        FdlTrace("%s: win32-error (%d) %s", pszCall, nSystemError,
                 KrGetSystemErrorText(nSystemError).GetCharPtr());
        return;
    }
    const char* pszText = LibraryErrorText(nError);
    // A number without a row still shows its number, followed by an empty text.
    FdlTrace("%s: (%d) %s", pszCall, nError, pszText != nullptr ? pszText : "");
}
