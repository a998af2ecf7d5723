// The debug output file: opening, the line prefix, the size-limit wrap and flushing.
#include "kr/KrDebugOutput.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kr/KrFormat.h"
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/system_error.h"

namespace {

constexpr const char* kNullMessage = "DebugOutput called with NULL-pointer message";
// Written into the file when its position cannot be read, just before the file is closed.
constexpr const char* kLostPosition = "!!!!!!!!! DebugOutput-Filepointer == -1 !!!!!!!!!\r\n";
constexpr const char* kStars =
    "**********************************************************************";

// The current UTC time as YYYYMMDDhhmmssttt (the buffer has room for any field values).
void UtcStamp(char (&szStamp)[48]) {
    const SYSTEMTIME st = plat::GetSystemTimeUtc();
    snprintf(szStamp, sizeof szStamp, "%04u%02u%02u%02u%02u%02u%03u", st.wYear, st.wMonth, st.wDay,
             st.wHour, st.wMinute, st.wSecond, st.wMilliseconds);
}

// Seconds since system start with 15 significant digits; a whole number keeps its point.
void TickSeconds(char (&szSeconds)[32]) {
    // For example 12345 ms gives "12.345", while 5000 ms gives "5", which becomes "5.".
    snprintf(szSeconds, sizeof szSeconds, "%.15g", plat::GetTickCount() / 1000.0);
    if (strpbrk(szSeconds, ".e") == nullptr) strcat(szSeconds, ".");
}

// Loops over short writes and retries calls interrupted by a signal; any other failure returns
// false, and bytes already written stay in the file.
bool WriteAll(int hFile, const char* pch, size_t stLen) {
    while (stLen > 0) {
        const ssize_t n = write(hFile, pch, stLen);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        pch += n;
        stLen -= static_cast<size_t>(n);
    }
    return true;
}

// The directory for debug files: $KRLOGFILEDIR (an empty value counts as unset) or "./",
// ending with "/".
std::string LogDirectory() {
    const char* pszDir = getenv("KRLOGFILEDIR");
    std::string strDir = (pszDir != nullptr && *pszDir != '\0') ? pszDir : "./";
    if (strDir.back() != '/') strDir += '/';
    return strDir;
}

}  // namespace

// The single instance behind the free functions at the end of this file; it is built on first use
// and closes its file when the program exits.
KrDebugOutput& KrDebugOutput::Global() {
    static KrDebugOutput debugOutput;
    return debugOutput;
}

KrDebugOutput::KrDebugOutput() {
    const std::string strProgram = plat::RunningProgramPath().string();
    // A program path too long for the buffer is not copied.
    if (strProgram.size() < sizeof _szProgramPath)
        memcpy(_szProgramPath, strProgram.c_str(), strProgram.size() + 1);
}

KrDebugOutput::~KrDebugOutput() { CloseFile(); }

void KrDebugOutput::CloseFile() {
    // The exchange claims the descriptor atomically, so two concurrent closers cannot both close
    // it, and writers that load _hFile afterwards see -1 and write nothing.
    const int hFile = _hFile.exchange(-1);
    if (hFile >= 0) close(hFile);
}

// Opens the file only when the variable named by pszVarName holds a positive size limit. Every
// early return before CloseFile leaves the current file open and unchanged.
bool KrDebugOutput::OpenDebugEx(const char* pszFileName, const char* pszVarName) {
    const std::string strDir = LogDirectory();
    const char* pszLimit = pszVarName != nullptr ? getenv(pszVarName) : nullptr;
    if (pszLimit == nullptr || pszFileName == nullptr) return false;
    // A negative limit would wrap to a huge size: treat it like 0.
    const long lLimit = strtol(pszLimit, nullptr, 10);
    // Text that is not a number also parses as 0 and is refused here.
    if (lLimit <= 0) return false;

    const char* pszSlash = strrchr(pszFileName, '/');
    // Only the last component of pszFileName is kept; for example "logs/app.dbg" with KRLOGFILEDIR
    // unset becomes "./app.dbg".
    const std::string strPath = strDir + (pszSlash != nullptr ? pszSlash + 1 : pszFileName);
    if (strPath.size() >= sizeof _szFileName) return false;

    // The previous file is closed only once the new path is known to fit _szFileName.
    CloseFile();
    _ulMaxSize = static_cast<unsigned long>(lLimit);
    memcpy(_szFileName, strPath.c_str(), strPath.size() + 1);
    // There is no O_TRUNC or O_APPEND, so old contents remain and writing starts at offset 0,
    // overwriting from the beginning.
    const int hFile = open(_szFileName, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (hFile < 0) return false;
    _hFile.store(hFile);

    char szStamp[48];
    UtcStamp(szStamp);
    // Each session starts with a banner of stars, the UTC stamp and the given name, each written
    // as its own prefixed line.
    _DebugOutput(kStars);
    _DebugOutput(szStamp);
    _DebugOutput(pszFileName);
    _DebugOutput(kStars);
    return true;
}

unsigned long KrDebugOutput::_DebugOutput(const char* pszMessage, const char* pszSource,
                                          unsigned int uLine) {
    // The last error is saved first and restored at the end, so logging leaves the value the
    // caller checks next unchanged, and the prefix shows the value from before logging.
    const int nLastError = plat::GetLastError();
    char szPrefix[KR_MAX_PATH + 128];
    size_t stPrefix = 0;
    if (pszSource != nullptr)
        stPrefix = KrSFormat(szPrefix, sizeof szPrefix, "%.259s(%u): ", pszSource, uLine);
    char szSeconds[32];
    TickSeconds(szSeconds);
    char szStamp[48];
    UtcStamp(szStamp);
    // KrSFormat returns at most the space given minus one, so stPrefix never passes the end of
    // szPrefix.
    stPrefix += KrSFormat(szPrefix + stPrefix, sizeof szPrefix - stPrefix,
                          "%s %s P=%x T=%x E=%d: ", szSeconds, szStamp, plat::CurrentProcessId(),
                          plat::CurrentThreadId(), nLastError);
    // A null message is logged as a fixed notice instead.
    if (pszMessage == nullptr) pszMessage = kNullMessage;
    const unsigned long ulWritten = WriteLine(szPrefix, stPrefix, pszMessage);
    plat::SetLastError(nLastError);
    return ulWritten;
}

unsigned long KrDebugOutput::WriteLine(const char* pszPrefix, size_t stPrefixLen,
                                       const char* pszMessage) {
    const int hFile = _hFile.load();
    if (hFile < 0) return 0;
    // The current offset decides whether the line still fits below the size limit.
    const off_t offPos = lseek(hFile, 0, SEEK_CUR);
    if (offPos < 0) {
        WriteAll(hFile, kLostPosition, strlen(kLostPosition));
        CloseFile();
        return 0;
    }
    const size_t stMessage = strlen(pszMessage);
    // Lines wrap to the start instead of growing the file; older lines further on stay until
    // they are overwritten.
    if (static_cast<unsigned long>(offPos) + stPrefixLen + stMessage + 10 > _ulMaxSize)
        lseek(hFile, 0, SEEK_SET);
    // A line feed is added only when the message does not already end with one; an empty message
    // becomes an empty line after the prefix.
    const bool bAddLineFeed = stMessage == 0 || pszMessage[stMessage - 1] != '\n';
    if (!WriteAll(hFile, pszPrefix, stPrefixLen) || !WriteAll(hFile, pszMessage, stMessage) ||
        (bAddLineFeed && !WriteAll(hFile, "\n", 1))) {
        // A failed write returns 0 even when part of the line already went out.
        return 0;
    }
    return stPrefixLen + stMessage + (bAddLineFeed ? 1 : 0);
}

// Returns 0 when fsync succeeds, and -1 when no file is open or fsync fails.
int KrDebugOutput::KrDebugCommit() {
    const int hFile = _hFile.load();
    if (hFile < 0) return -1;
    return fsync(hFile) == 0 ? 0 : -1;
}

bool OpenDebugEx(const char* pszFileName, const char* pszVarName) {
    return KrDebugOutput::Global().OpenDebugEx(pszFileName, pszVarName);
}

unsigned long _DebugOutput(const char* pszMessage) {
    return KrDebugOutput::Global()._DebugOutput(pszMessage);
}

unsigned long _DebugOutput(const char* pszMessage, const char* pszSource, unsigned int uLine) {
    return KrDebugOutput::Global()._DebugOutput(pszMessage, pszSource, uLine);
}

// Formats into a 4096-byte buffer first, so longer text is cut; "%I64" size prefixes are accepted
// because KrVFormat translates them.
unsigned long _DebugOutputFormat(const char* pszFormat, ...) {
    char szText[4096] = {};
    va_list args;
    va_start(args, pszFormat);
    KrVFormat(szText, sizeof szText, pszFormat, args);
    va_end(args);
    return KrDebugOutput::Global()._DebugOutput(szText);
}

int KrDebugCommit() { return KrDebugOutput::Global().KrDebugCommit(); }
