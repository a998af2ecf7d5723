/*
 * Builds the report texts for fatal and internal errors and sends them to the debug output's error
 * window with the source file and line. A fatal error then ends the process with exit code 1,
 * while an internal error returns to the caller.
 */
#include "CanErrorHandler.h"

#include <cstdio>
#include <cstdlib>

#include "kr/KrDebugOutput.h"

KrString CanErrorHandler::FatalText(int nError, const char* pszCall, const char* pszFile,
                                    int nLine) {
    KrString strText = KrString("An error occurred during ") + pszCall;
    // The KrString constructor with a format and a number fills in %d, so the error number follows
    // the call text on the same line.
    strText += KrString("! ErrorNo %d\n", nError);
    strText += KrString("File ") + pszFile;
    strText += KrString(" Line %d", nLine);
    return strText;
}

KrString CanErrorHandler::InternalText(const char* pszMessage, const char* pszFile, int nLine) {
    KrString strText = KrString("An internal error occurred! Message:") + pszMessage;
    strText += KrString("\nFile ") + pszFile;
    strText += KrString(" Line %d", nLine);
    return strText;
}

namespace {

[[noreturn]] void ReportAndExit(const KrString& strText, const char* pszFile, int nLine) {
    // Flushing first makes the console's pending progress lines appear before the error report.
    std::fflush(stdout);
    KrDebugOutput::Global()._ErrorOutputToWnd(strText, pszFile, static_cast<unsigned>(nLine));
    std::exit(1);
}

}  // namespace

void CanErrorHandler::FatalError(int nError, const char* pszCall, const char* pszFile, int nLine) {
    ReportAndExit(FatalText(nError, pszCall, pszFile, nLine), pszFile, nLine);
}

void CanErrorHandler::FatalError(int nError, const KrString& strCall, const char* pszFile,
                                 int nLine) {
    // Produces the same text and ending as the overload taking a plain string.
    ReportAndExit(FatalText(nError, strCall, pszFile, nLine), pszFile, nLine);
}

void CanErrorHandler::InternalError(const char* pszMessage, const char* pszFile, int nLine) {
    const KrString strText = InternalText(pszMessage, pszFile, nLine);
    std::fflush(stdout);
    // Unlike FatalError, the caller continues after the report, so a bad object or setting costs
    // only itself.
    KrDebugOutput::Global()._ErrorOutputToWnd(strText, pszFile, static_cast<unsigned>(nLine));
}
