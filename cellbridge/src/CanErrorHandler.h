// How the CAN-cell driver reports trouble: a fatal error ends the program with exit code 1, an
// internal error is reported and the program goes on. Both go to the debug output and the error
// output.
#pragma once

#include "kr/KrString.h"

// Source name that the driver's reports carry.
inline constexpr const char* CAN_FILE = "CanClasses";

class CanErrorHandler {
public:
    virtual ~CanErrorHandler() = default;

    // "An error occurred during <call>! ErrorNo <n>\nFile <file> Line <n>", then exit(1).
    [[noreturn]] virtual void FatalError(int nError, const char* pszCall, const char* pszFile,
                                         int nLine);
    [[noreturn]] virtual void FatalError(int nError, const KrString& strCall, const char* pszFile,
                                         int nLine);
    // "An internal error occurred! Message:<message>\nFile <file> Line <n>".
    virtual void InternalError(const char* pszMessage, const char* pszFile, int nLine);

protected:
    static KrString FatalText(int nError, const char* pszCall, const char* pszFile, int nLine);
    static KrString InternalText(const char* pszMessage, const char* pszFile, int nLine);
};
