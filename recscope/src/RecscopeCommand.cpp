/*
 * Turns the argument vector into a RecscopeCommand and holds the usage text. The file name is
 * taken from argv[1] whenever there is one, but the action stays Usage unless both the argument
 * count and the option fit one of the known forms. The argument pointers are kept, not copied, so
 * they must outlive the command. WaitsForKey picks the actions that end with a key wait.
 */
#include "RecscopeCommand.h"

#include <strings.h>

const char kRecscopeUsage[] =
    "usage: Recscope <arch-file> [-objlist|-reclist|-obj <pointid>|-time <\"YYYY-MM-DD "
    "hh:mm:ss\">]\n"
    "\n"
    "Writes information about the file to the console and waits for a key if called without "
    "options\n"
    "\n"
    "Options:\n"
    "-objlist                    writes an overview of all data objects \n"
    "                            in tab-separated-values-format to the console\n"
    "-reclist                    writes an overview over all records\n"
    "                            in tab-separated-values-format to the console\n"
    "-obj <pointid>              writes all values and states for the given data object\n"
    "                            in tab-separated-values-format to the console\n"
    "-time <YYYY-MM-DD-hh:mm:ss> writes all values and states for the given time\n"
    "                            or for the next record and for all objects\n"
    "                            in tab-separated-values-format to the console\n";

namespace {

bool IsOption(const char* pszArg, const char* pszName) {
    // The first character is not checked; an empty argument has none to skip.
    return pszArg[0] != '\0' && strcasecmp(pszArg + 1, pszName) == 0;
}

}  // namespace

RecscopeCommand ParseRecscopeCommand(int argc, const char* const* argv) {
    RecscopeCommand command;
    // Without a file name the default action Usage stays.
    if (argc < 2) return command;
    command.pszFileName = argv[1];
    if (argc == 2) {
        command.action = RecscopeAction::Info;
    } else if (argc == 3 && IsOption(argv[2], "objlist")) {
        command.action = RecscopeAction::ObjectList;
    } else if (argc == 3 && IsOption(argv[2], "reclist")) {
        command.action = RecscopeAction::RecordList;
    } else if (argc == 4 && IsOption(argv[2], "obj")) {
        command.action = RecscopeAction::ObjectHistory;
        command.pszArgument = argv[3];
    } else if (argc == 4 && IsOption(argv[2], "time")) {
        command.action = RecscopeAction::TimeSlice;
        command.pszArgument = argv[3];
    }
    return command;
}

bool WaitsForKey(RecscopeAction action) {
    return action == RecscopeAction::Info || action == RecscopeAction::Usage;
}
