// The watcher's command line: /TS=<seconds> and /TP=<seconds>.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>

struct UpsTimes {
    uint16_t usShutdownTime = 30;
    uint16_t usPowerFailTime = 30;
    bool bSetShutdownTime = false;
    bool bSetPowerFailTime = false;
};

// Examines the first two arguments (a third is not looked at) and prints each time it takes.
// An argument needs at least 5 characters with "=" as the fourth; its first character is not
// checked, "TS" or "TP" in second and third place choose the time, other letters are ignored.
// False when an argument is malformed.
bool ParseArguments(std::span<const char* const> args, UpsTimes& times, std::FILE* pOut);

extern const char* const kUsageText;
