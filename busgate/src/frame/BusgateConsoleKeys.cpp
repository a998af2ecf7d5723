// Console keys that end the driver.
#include "BusgateConsoleKeys.h"

#include <strings.h>

#include "BusgateGlobals.h"
#include "BusgateMessages.h"
#include "platform/console_keys.h"

void BusgateConsoleKeys::Key(int nKey) {
    if (nKey == plat::kKeyEscape) {
        ConsolePrintf("\n\r--- end debug session");
        StopFlag = 1;
        return;
    }
    // A terminal gives Enter as 13; typed lines from a pipe end with 10.
    if (nKey == '\r' || nKey == '\n') {
        if (::strcasecmp(_strCommand.c_str(), "end") == 0) StopFlag = 1;
        _strCommand.clear();
        ConsolePrintf("\n\r");
        return;
    }
    if (nKey > 0 && nKey < 256 && _strCommand.size() < kCommandMax) {
        _strCommand.push_back(static_cast<char>(nKey));
    }
}
