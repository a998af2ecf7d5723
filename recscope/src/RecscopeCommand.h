// Recscope's command line: which report to print, and the usage text for anything else.
#pragma once

enum class RecscopeAction { Info, ObjectList, RecordList, ObjectHistory, TimeSlice, Usage };

struct RecscopeCommand {
    RecscopeAction action = RecscopeAction::Usage;
    const char* pszFileName = nullptr;
    // The point id of ObjectHistory or the time text of TimeSlice.
    const char* pszArgument = nullptr;
};

extern const char kRecscopeUsage[];

// Decides by the number of arguments. An option is its argument without the first character,
// compared ignoring case, so "/objlist" works like "-objlist".
RecscopeCommand ParseRecscopeCommand(int argc, const char* const* argv);

// The summary, the usage text and every error end by waiting for a key; the tables do not.
bool WaitsForKey(RecscopeAction action);
