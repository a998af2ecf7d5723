// Tabulon's command line and usage text.
#pragma once

#include <vector>

struct TabulonCommand {
    const char* pszPattern = nullptr;  // the first argument when there is a file argument
    bool bPreserveDeleted = false;
    bool bRecursive = false;
    bool bTrim = false;
    bool bWait = false;
    bool bTest = false;
    // File arguments besides the pattern, which nothing uses: mostly the names a shell made of
    // a pattern with wildcards that was not quoted.
    std::vector<const char*> vecIgnored;
};

// Switches start with "/" or "-" and are compared without regard to case: preserve-deleted, r,
// t, wait, test. Every other argument, an unknown switch included, is a file argument; when
// there is one, the pattern is argv[1], whatever position the file argument had.
TabulonCommand ParseTabulonCommand(int argc, const char* const* argv);

extern const char* const kTabulonUsage;

// True when the pattern's extension, upper-cased, is ".DBF": the files are tables to convert
// into documents; otherwise documents to convert back.
bool IsDbfPattern(const char* pszPattern);
bool IsXmlPattern(const char* pszPattern);
