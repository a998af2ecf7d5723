// The message table and the console writer.
#include "BusgateMessages.h"

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>

namespace {

// Atomic so that SetConsoleCopy may run on one thread while any other prints.
std::atomic<ConsoleCopy> s_pfnCopy{nullptr};

// Formats the text once for both the console and its copy.
void Print(const char* pszFormat, va_list args) {
    char szText[1024];
    // vsnprintf consumes its va_list, so it gets a copy and args stays usable for vprintf below.
    va_list argsCopy;
    va_copy(argsCopy, args);
    const int nLength = std::vsnprintf(szText, sizeof szText, pszFormat, argsCopy);
    va_end(argsCopy);
    // A format error prints nothing, neither to the console nor to the copy.
    if (nLength < 0) return;
    if (static_cast<size_t>(nLength) >= sizeof szText) {
        // Longer than any line the driver prints: the console gets it whole, the copy its start.
        std::vprintf(pszFormat, args);
    } else {
        std::fwrite(szText, 1, static_cast<size_t>(nLength), stdout);
    }
    std::fflush(stdout);
    // vsnprintf has terminated szText, so the copy gets at most 1023 characters even when the
    // console got more.
    if (const ConsoleCopy pfnCopy = s_pfnCopy.load()) {
        pfnCopy(szText, std::min(static_cast<size_t>(nLength), sizeof szText - 1));
    }
}

// Indexed by message number, e.g. PrintMessage(9, name) prints entry 9 and CheckBusgateConfig's 3
// and 32 name entries 3 and 32.
constexpr const char* kapszMessages[kBusgateMessageCount] = {
    "\n\r*** Installation failed ***",
    "\n\r*** Error %d/%ld: ",
    "cannot open file %s",
    "bus station address not specified",
    "not enough space for %s buffer",
    "board (%s) not installed",
    "can't creat queue (%s)",
    "driver already running (%s)",
    "\n\rdriver not running",
    "can't connect to data object server (%s)",
    "can't read FDL bus parameter (%s)",
    "different L2 address on bus 1 and 2",
    "\n\rcreate DEBUG thread",
    "\n\rcreate receiver thread",
    "\n\rcreate transmitter thread",
    "\n\rcreate timer thread",
    "\n\rFDL to Tessera v%u.%u.%u",
    "\n\rQueue %s created",
    "\n\rsend termination message to driver",
    "\n\rreceived termination message",
    "\n\r%.4x write: %.4x   ",
    "\n\r%.4x read:  %.4x   ",
    "\n\r*** FDL termination (%u) please wait  ***",
    "\n\r- terminating (bus %u) FDL receiver service ",
    "\n\r- terminating (bus %u) FDL transmitter service ",
    "\n\r- closing queue ",
    "\n\r- disconnecting from data object server ",
    "\n\r- wait for threads termination.",
    "\n\r- deactivating SAP controling.",
    "\n\r!!! New configuration (L2-address = %u) !!!",
    "(%u)",
    "\n\r   !!! wrong tele (%u)",
    "wrong configuration file",
    "\n\rInvalid version no parameter /Vn (valid values are 1 - %d)!",
};

}  // namespace

const char* BusgateMessageText(int n) {
    return n >= 0 && n < kBusgateMessageCount ? kapszMessages[n] : nullptr;
}

void PrintMessage(int n, ...) {
    va_list args;
    va_start(args, n);
    PrintMessageV(n, args);
    va_end(args);
}

void PrintMessageV(int n, va_list args) {
    const char* pszText = BusgateMessageText(n);
    // A number outside the table prints nothing.
    if (pszText == nullptr) return;
    Print(pszText, args);
}

void ConsolePrintf(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    Print(pszFormat, args);
    va_end(args);
}

// Neither formatted nor copied, so the text reaches only standard output.
void ConsoleShow(const char* pchText, size_t stLength) {
    std::fwrite(pchText, 1, stLength, stdout);
    std::fflush(stdout);
}

void SetConsoleCopy(ConsoleCopy pfnCopy) { s_pfnCopy.store(pfnCopy); }
