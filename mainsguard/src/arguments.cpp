#include "arguments.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

const char* const kUsageText =
    "Usage : Mainsguard /TS=xxx\t(Shutdowntime)\n"
    "Usage : Mainsguard /TP=xxx\t(Powerfailtime)\n\t\txxx = time until shutdown in seconds\n\n"
    "press any key to abort";

namespace {

// The decimal value from the fifth character on, as atoi reads it, kept to 16 bits. strtol
// pins values beyond long to its limits where atoi would be undefined.
uint16_t TimeValue(const char* pszArg) {
    return static_cast<uint16_t>(std::strtol(pszArg + 4, nullptr, 10));
}

}  // namespace

bool ParseArguments(std::span<const char* const> args, UpsTimes& times, std::FILE* pOut) {
    for (const char* pszArg : args.first(std::min<size_t>(args.size(), 2))) {
        if (std::strlen(pszArg) < 5 || pszArg[3] != '=') return false;
        if (pszArg[1] != 'T') continue;
        if (pszArg[2] == 'S') {
            times.usShutdownTime = TimeValue(pszArg);
            times.bSetShutdownTime = true;
            std::fprintf(pOut, "Shutdowntime = %d seconds\n", times.usShutdownTime);
        } else if (pszArg[2] == 'P') {
            times.usPowerFailTime = TimeValue(pszArg);
            times.bSetPowerFailTime = true;
            std::fprintf(pOut, "Powerfailtime = %d seconds\n", times.usPowerFailTime);
        }
    }
    return true;
}
