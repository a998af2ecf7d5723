// Pattern files as the headless export reads them: each line "point id TAB object number TAB
// description" becomes a pattern entry with the number "00" in front.
#pragma once

#include <string>
#include <vector>

// The most entries a pattern list holds.
inline constexpr size_t kMaxPatternEntries = 250;

struct PatternFileContents {
    std::vector<std::string> vecEntries;
    bool bLimitReached = false;  // the file had more lines than kMaxPatternEntries
};

// Reads the lines (ended by LF, carriage returns at the end dropped, empty lines skipped); a file
// whose first line is one TAB is the older binary form, a list of "number TAB point id" strings.
// False with a reason when the file cannot be read or the binary form is damaged.
bool ReadPatternFile(const std::string& strPath, PatternFileContents& contents,
                     std::string& strProblem);
