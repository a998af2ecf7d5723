// The debug output file and the error output of the library, held by one object for the whole run.
//
// The debug file is written only when the environment variable named at OpenDebugEx holds a
// positive number, its size limit in bytes. Every line starts with
//   [source(line): ]<tick seconds> <UTC YYYYMMDDhhmmssttt> P=<pid hex> T=<tid hex> E=<errno>:
// and a line that would pass the limit makes writing start again at offset 0 of the file (the
// file is not shortened). Writes take no lock: prefix, message and line feed are separate writes.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "kr/KrAppPath.h"

class KrDebugOutput {
public:
    // The one object of the program.
    static KrDebugOutput& Global();

    KrDebugOutput();
    ~KrDebugOutput();
    KrDebugOutput(const KrDebugOutput&) = delete;
    KrDebugOutput& operator=(const KrDebugOutput&) = delete;

    // Opens <$KRLOGFILEDIR or "./">/<file name of pszFileName> when $pszVarName holds a positive
    // number; writing starts at offset 0 over an older file's content. False when the variable
    // asks for no file or the file cannot be opened.
    bool OpenDebugEx(const char* pszFileName, const char* pszVarName);

    // Writes one line; returns the bytes written, 0 when no file is open. A null message is
    // replaced by a fixed text; a line feed is added unless the message ends with one.
    unsigned long _DebugOutput(const char* pszMessage, const char* pszSource = nullptr,
                               unsigned int uLine = 0);

    // Flushes the file to disk; -1 when no file is open or the flush fails.
    int KrDebugCommit();

    // Writes the text to standard error, keeps it in the error text (the last 8,191 characters,
    // lines ending with "\r\n") and writes it to the debug file.
    void _ErrorOutputToWnd(const char* pszText, const char* pszSource, unsigned int uLine);

    // A copy of the error text collected so far.
    std::string GetErrorText() const;

    const char* GetProgramPath() const { return _szProgramPath; }

    static constexpr size_t kErrorTextMax = 8191;

private:
    unsigned long WriteLine(const char* pszPrefix, size_t stPrefixLen, const char* pszMessage);
    void CloseFile();

    mutable std::mutex _mtxErrorText;
    std::string _strErrorText;
    unsigned long _ulMaxSize = 0;
    char _szFileName[KR_MAX_PATH] = {};
    char _szProgramPath[KR_MAX_PATH] = {};
    std::atomic<int> _hFile{-1};
};

bool OpenDebugEx(const char* pszFileName, const char* pszVarName);
unsigned long _DebugOutput(const char* pszMessage);
unsigned long _DebugOutput(const char* pszMessage, const char* pszSource, unsigned int uLine);
// printf-style line, at most 4,095 characters ("%I64d" prints a 64-bit number).
unsigned long _DebugOutputFormat(const char* pszFormat, ...);
int KrDebugCommit();
void _ErrorOutputToWnd(const char* pszText);
