// Parsing the command line, and the usage text.
#include "BusgateCommandLine.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "BusgateMessages.h"

namespace {

// A decimal number that fills the whole text and lies within 0..ulMax.
bool ParseNumber(const std::string& str, unsigned long ulMax, unsigned long& ulValue) {
    // The number must be the whole text in plain decimal digits. "12a" fails because pch stops
    // before the end, and "127" fails when the maximum is 126.
    const char* const pchEnd = str.data() + str.size();
    const auto [pch, ec] = std::from_chars(str.data(), pchEnd, ulValue);
    return !str.empty() && ec == std::errc() && pch == pchEnd && ulValue <= ulMax;
}

class Parser {
public:
    Parser(const std::vector<std::string>& vecArgs,
           const std::function<bool(const std::string&)>& pathExists)
        : _vecArgs(vecArgs), _pathExists(pathExists) {}

    BusgateCommandLine Parse() {
        bool bOnlyPaths = false;
        // _i is a member so that TakeValue can consume the next argument; the ++_i here then steps
        // past it. The first error, or an invalid /V, ends the loop.
        for (_i = 0; _i < _vecArgs.size() && _cl.strError.empty() && !_cl.bInvalidVersion; ++_i) {
            const std::string& strArg = _vecArgs[_i];
            // Only the first "--" switches modes. After it, even "--" is taken as a path.
            if (!bOnlyPaths && strArg == "--") {
                bOnlyPaths = true;
            } else if (!bOnlyPaths && strArg == "--help") {
                // What a Linux user tries first; the same as /H.
                Option("/H");
            } else if (bOnlyPaths || !IsOptionLike(strArg) || _pathExists(strArg)) {
                // An option-like argument that names an existing file or folder, such as
                // /home/op/plant, lands here as the server path.
                ServerPath(strArg);
            } else {
                Option(strArg);
            }
        }
        return _cl;
    }

private:
    static bool IsOptionLike(const std::string& strArg) {
        return !strArg.empty() && (strArg[0] == '/' || strArg[0] == '-');
    }

    void Fail(const std::string& strReason) { _cl.strError = strReason; }

    void ServerPath(const std::string& strPath) {
        if (!_cl.strServerPath.empty()) {
            // A second path fails the whole command line; the message names both.
            Fail("more than one server path: \"" + _cl.strServerPath + "\" and \"" + strPath +
                 "\"");
        } else if (strPath.size() > kServerPathMax) {
            // The length is checked before emptiness, though an empty path cannot be too long
            // anyway.
            Fail("server path longer than 63 characters: \"" + strPath + "\"");
        } else if (strPath.empty()) {
            Fail("empty server path");
        } else {
            _cl.strServerPath = strPath;
        }
    }

    // The rest of the option's own argument, or the next argument when that is empty.
    bool TakeValue(const std::string& strRest, std::string& strValue) {
        if (!strRest.empty()) {
            strValue = strRest;
            return true;
        }
        // When the next argument is empty, it is still consumed and the call fails. A next
        // argument that looks like an option is taken as the value: "/C /D" gives the
        // configuration path "/D".
        if (_i + 1 >= _vecArgs.size()) return false;
        strValue = _vecArgs[++_i];
        return !strValue.empty();
    }

    void Option(const std::string& strArg) {
        // A lone "/" or "-" gives letter 0, which falls to default as an unknown option.
        const char chLetter = strArg.size() > 1 ? strArg[1] : 0;
        const std::string strRest = strArg.size() > 2 ? strArg.substr(2) : std::string();
        const bool bPlain = strRest.empty();
        BusgateSwitches& sw = _cl.switches;
        // Only x is case-sensitive. "/X" is uppercased to 'X', which has no case and is refused,
        // while "/d" acts as "/D".
        switch (chLetter == 'x' ? 'x' : std::toupper(static_cast<unsigned char>(chLetter))) {
            case '?':
                // The void(...) form assigns and returns in one statement. "/?1" breaks out to
                // "unknown option".
                if (bPlain) return void(_cl.bRunInfo = true);
                break;
            case 'C':
                if (TakeValue(strRest, _cl.strConfigPath)) return;
                return Fail("option " + strArg + " needs a file name");
            case 'D':
                // Only "/D" and "/D0" are accepted. "/D0" also sets bNoFtTimeout, and the || keeps
                // it set when a plain /D follows.
                if (!bPlain && strRest != "0") break;
                sw.bDebug = sw.bDataLogger = true;
                sw.bNoFtTimeout = sw.bNoFtTimeout || !bPlain;
                return;
            case 'F':
                sw.bDataLogger = sw.bRecording = true;
                // A plain /F keeps the default BUSGATE.REC, or a name an earlier /F gave.
                if (!bPlain) _cl.strRecorderFile = strRest;
                return;
            case 'G':
                return Query(strArg, strRest);
            case 'H':
                if (bPlain || strRest == "0" || strRest == "1" || strRest == "2") {
                    _cl.bHelp = true;
                    // /H2 shows the key list without the usage text.
                    _cl.bHelpUsage = strRest != "2";
                    return;
                }
                break;
            case 'N':
                if (bPlain) return void(sw.bNoServerAbort = true);
                break;
            case 'R':
                if (bPlain) return void(_cl.bRemove = true);
                break;
            case 'T':
                if (bPlain) return void(sw.bTimeStamps = true);
                break;
            case 'V':
                // A plain /V, or any value but 1 or 2, sets the flag and stops parsing. A valid /V
                // records nothing.
                _cl.bInvalidVersion = strRest != "1" && strRest != "2";
                return;
            case 'W':
                if (bPlain) return void(sw.bErrorWindow = true);
                break;
            case 'x':
                return FileTransfer(strArg, strRest);
            default:
                break;
        }
        Fail("unknown option " + strArg);
    }

    void Query(const std::string& strArg, std::string strRest) {
        // A trailing '+' asks for a range. "/G+" leaves an empty number and fails.
        const bool bRange = !strRest.empty() && strRest.back() == '+';
        if (bRange) strRest.pop_back();
        unsigned long ulFirst = 0;
        if (!ParseNumber(strRest, 65535, ulFirst)) {
            return Fail("option " + strArg +
                        " needs an object number 0 to 65535, then an optional +");
        }
        _cl.bQuery = true;
        _cl.usQueryFirst = static_cast<uint16_t>(ulFirst);
        // The range covers 23 objects, capped at 65535. /G100+ gives 100 to 122; /G65530+ gives
        // 65530 to 65535. The sum is taken in unsigned long, so it cannot wrap.
        _cl.usQueryLast = static_cast<uint16_t>(bRange ? std::min(ulFirst + 22, 65535UL) : ulFirst);
    }

    void FileTransfer(const std::string& strArg, const std::string& strRest) {
        // Leading digits are the station; the rest, or the next argument, is the file.
        // "/x12data.bin" gives station 12 and file data.bin. "/x1234f" fails because 1234 is above
        // 126, and "/x" with no digits fails as an empty number.
        size_t stDigits = 0;
        while (stDigits < strRest.size() &&
               std::isdigit(static_cast<unsigned char>(strRest[stDigits]))) {
            ++stDigits;
        }
        unsigned long ulStation = 0;
        if (!ParseNumber(strRest.substr(0, stDigits), 126, ulStation) ||
            !TakeValue(strRest.substr(stDigits), _cl.strFtFile)) {
            return Fail("option " + strArg + " needs a station 0 to 126 and a file name");
        }
        _cl.bFileTransfer = true;
        _cl.usFtStation = static_cast<uint16_t>(ulStation);
        // /x also turns on the same debug and data-logger switches as /D.
        _cl.switches.bDebug = _cl.switches.bDataLogger = true;
    }

    // Both members are references. The Parser is valid only while the caller's arguments live,
    // which holds for the temporary in ParseBusgateCommandLine.
    const std::vector<std::string>& _vecArgs;
    const std::function<bool(const std::string&)>& _pathExists;
    BusgateCommandLine _cl;
    size_t _i = 0;
};

}  // namespace

BusgateCommandLine g_commandLine;

BusgateCommandLine ParseBusgateCommandLine(
    const std::vector<std::string>& vecArgs,
    const std::function<bool(const std::string&)>& pathExists) {
    return Parser(vecArgs, pathExists).Parse();
}

const char* const kBusgatePathNote =
    "Paths: an argument that names an existing file or folder is the server path, and so is\n"
    "every argument after --; /C takes the rest of its argument or the next one\n"
    "(Busgate /C/etc/tessera/busgate.cfg, Busgate /C busgate.cfg /D /home/op/plant).\n";

void PrintBusgateUsage() {
    static constexpr const char* kapszLines[] = {
        "\nCalling syntax: BUSGATE [options]",
        "\n",
        "\n   possible options ",
        "\n   /?       run info                   /D       debug option on",
        "\n   /Fxxxx   recording filename         /H       help screen (n=1 or 2)",
        "\n   /R       remove running driver      /T       timestamp on",
        "\n",
        "\n   example: BUSGATE /D /T /Fdatalog.001",
    };
    // Each line is passed as an argument to "%s" rather than used as the format, so its characters
    // are never read as conversions.
    for (const char* pszLine : kapszLines) ConsolePrintf("%s", pszLine);
}
