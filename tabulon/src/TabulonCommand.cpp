/*
 * Turns Tabulon's command line into a TabulonCommand and tells a table pattern from a document
 * pattern. SetSwitch looks each argument up in one table of switch names and member pointers, so
 * adding a switch means adding one row there. Any argument that is not a known switch counts as a
 * file argument. The pattern is then argv[1] and every later file argument goes to vecIgnored. The
 * two pattern checks upper-case the extension and compare it as a whole.
 */
#include "TabulonCommand.h"

#include <strings.h>

#include <cstring>

#include "kr/KrPathPieces.h"
#include "kr/KrString.h"

// Printed unchanged when no file argument is given; the program tests compare the output with this
// exact text, so any edit here changes what they expect.
const char* const kTabulonUsage =
    "usage: Tabulon.exe <file> [/preserve-deleted] [/r] [/t]\n"
    "   or: Tabulon.exe /test\n"
    "\n"
    "Converts (a) DBF file(s) to XML if the file extension is .dbf\n"
    "Converts (a) XML file(s) to DBF if the file extension is .dbf.xml\n"
    "\n"
    "<file> may contain wildcards.\n"
    "/preserve-deleted   preserve deleted records.\n"
    "/r                  subdirectories are converted recursively.\n"
    "/wait               when the conversion is finished wait for a key press to close the "
    "application.\n"
    "/t                  remove leading and trailing whitespace in each field,\n"
    "                    assume that field contents are windows-1252 encoded\n"
    "                    default: assume that fields may contain binary data.\n"
    "/test               execute test cases.\n"
    "\n";

namespace {

// Gives false both for a plain argument and for an unknown switch such as "/x", and the caller
// then treats either one as a file argument.
bool SetSwitch(const char* pszArg, TabulonCommand& command) {
    if (pszArg[0] != '/' && pszArg[0] != '-') return false;
    const char* pszName = pszArg + 1;
    struct Switch {
        const char* pszName;
        bool TabulonCommand::*pbFlag;
    };
    static constexpr Switch kSwitches[] = {
        {"preserve-deleted", &TabulonCommand::bPreserveDeleted},
        {"r", &TabulonCommand::bRecursive},
        {"t", &TabulonCommand::bTrim},
        {"wait", &TabulonCommand::bWait},
        {"test", &TabulonCommand::bTest},
    };
    for (const Switch& sw : kSwitches) {
        // The name is compared as a whole and without regard to case, so "-Wait" sets bWait and
        // "/TEST" sets bTest, but "/tr" matches no row.
        if (strcasecmp(pszName, sw.pszName) == 0) {
            command.*sw.pbFlag = true;
            return true;
        }
    }
    return false;
}

bool HasExtension(const char* pszPattern, const char* pszExt) {
    KrString strExt = KrGetFileExt(pszPattern);
    // The upper-cased extension must equal the whole given text, so "data.dbf" and "DATA.DBF" both
    // match ".DBF".
    return std::strcmp(strExt.ToUpper(), pszExt) == 0;
}

}  // namespace

TabulonCommand ParseTabulonCommand(int argc, const char* const* argv) {
    TabulonCommand command;
    for (int n = 1; n < argc; ++n) {
        if (SetSwitch(argv[n], command)) continue;
        // Always argv[1], not argv[n]: for {"/t", "a.dbf"} the first argument sets bTrim, then
        // "a.dbf" makes the pattern "/t" and is itself pushed to vecIgnored because n is 2.
        command.pszPattern = argv[1];
        if (n > 1) command.vecIgnored.push_back(argv[n]);
    }
    return command;
}

bool IsDbfPattern(const char* pszPattern) { return HasExtension(pszPattern, ".DBF"); }

bool IsXmlPattern(const char* pszPattern) { return HasExtension(pszPattern, ".XML"); }
