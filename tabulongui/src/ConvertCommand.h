// What "Convert" checks and what it hands to Tabulon.
#pragma once

#include <string>
#include <vector>

#include "TabulonGuiValues.h"

// The string resource of the message that refuses the file text for the chosen direction
// (IDS_ONLY_DBF_TO_XML or IDS_ONLY_DBFXML_TO_DBF), 0 when it may be converted. The extension
// test ignores case.
int CheckFileExtension(const CTabulonGuiValues& values);

// Tabulon's parameters as one text: a blank, the file text in double quotes, then " /r",
// " /preserve-deleted", " /t" and " /wait" for the options chosen, in this order. This is the
// form users know from the command line; the program itself is started with TabulonArguments.
std::string TabulonParameters(const CTabulonGuiValues& values);

// The same parameters as an argument vector: the file text is one argument, exactly as typed,
// whatever quotes, blanks or shell characters it holds.
std::vector<std::string> TabulonArguments(const CTabulonGuiValues& values);
