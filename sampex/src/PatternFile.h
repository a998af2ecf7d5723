// Pattern files: one line per pattern entry "point id TAB object number TAB description", each
// ended by CR CR LF, as the dialog has always saved them; the older binary string-list form is
// read but never written.
#pragma once

#include <string>
#include <vector>

// The most entries a pattern list holds.
inline constexpr size_t kMaxPatternEntries = 250;

// A pattern file as stored. The text form gives its lines as a text-mode read sees them: split at
// LF with the LF dropped, a CR right before it dropped too (so a saved line keeps one CR at its
// end). The older form gives its strings, each "number TAB point id".
struct PatternFileData {
    bool bLegacy = false;
    std::vector<std::string> vecLines;
};

enum class PatternFileStatus { Read, Unreadable, Damaged };

// Reads the file; a file whose first line is exactly one TAB is the older form: a 16-bit count
// (0xFFFF: a 32-bit count follows), then each string as a length byte below 255 (0xFF: a 16-bit
// length follows) and its characters. Damaged: the older form's counts or lengths run past the
// end of the file; nothing is given then.
PatternFileStatus ReadPatternFileData(const std::string& strPath, PatternFileData& data);

// Creates or truncates the file and writes each line followed by CR CR LF. False when the file
// cannot be created or not every byte reached it.
bool WritePatternFile(const std::string& strPath, const std::vector<std::string>& vecLines);

// What the headless export takes from a pattern file: each line's entry with the number "00"
// in front.
struct PatternFileContents {
    std::vector<std::string> vecEntries;
    bool bLimitReached = false;  // the file had more lines than kMaxPatternEntries
};

// Reads the lines (carriage returns at their end dropped, empty lines skipped); of the older form
// each string's point id becomes an entry "point id TAB TAB". False with a reason when the file
// cannot be read or the older form is damaged.
bool ReadPatternFile(const std::string& strPath, PatternFileContents& contents,
                     std::string& strProblem);
