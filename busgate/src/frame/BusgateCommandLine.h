// The driver's command line: options start with '/' or '-', the letter after it in any case
// except x; anything else is the server path. Because a Linux path starts with '/' as well, an
// argument that names an existing file or folder is a path, and so is every argument after "--".
// /C and /x take the rest of their own argument or, when that is empty, the next argument.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "BusgateGlobals.h"

constexpr size_t kServerPathMax = sizeof(BusgateConfig::ServerPath) - 1;

struct BusgateCommandLine {
    BusgateSwitches switches;
    bool bRunInfo = false;    // /?
    bool bHelp = false;       // /H[n]
    bool bHelpUsage = false;  // /H, /H0, /H1: usage before the key list
    bool bRemove = false;     // /R
    bool bQuery = false;      // /G<n>[+]
    uint16_t usQueryFirst = 0;
    uint16_t usQueryLast = 0;
    bool bInvalidVersion = false;  // /V with something else than 1 or 2
    bool bFileTransfer = false;    // /x<station><file>
    uint16_t usFtStation = 0;
    std::string strFtFile;
    std::string strConfigPath;                    // /C; empty: the default file
    std::string strRecorderFile = "BUSGATE.REC";  // /F<name>
    std::string strServerPath;                    // empty: the one of the configuration file
    std::string strError;  // not empty: the command line is refused, with this reason
};

// Parses the arguments after the program name. pathExists tells whether a text names an existing
// file or folder. Parsing stops at the first error and at an invalid /V.
BusgateCommandLine ParseBusgateCommandLine(
    const std::vector<std::string>& vecArgs,
    const std::function<bool(const std::string&)>& pathExists);

// The command line of the running driver, kept for the parts that act on its switches and names.
extern BusgateCommandLine g_commandLine;

// The usage text of /H, and the note on paths that goes beside it.
void PrintBusgateUsage();
extern const char* const kBusgatePathNote;
