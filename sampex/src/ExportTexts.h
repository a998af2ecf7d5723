// The texts an export run shows, as the users of the program know them.
#pragma once

namespace texts {

// The title outside a run; the phase suffixes are appended to it, for example "Sampex - Reading
// Files".
inline constexpr const char* kProgramName = "Sampex";
inline constexpr const char* kWarningCaption = "Sampex - Warning!";

inline constexpr const char* kTitleAnalyzing = " - Analyzing Files";
inline constexpr const char* kTitleReading = " - Reading Files";
inline constexpr const char* kTitlePreparing = " - Preparing Output";
inline constexpr const char* kTitleWriting = " - Writing Output";

inline constexpr const char* kIntervalRange = "Sampling Interval must be between 1 and 3600!";
// Shown through Warning when the archive cannot be analyzed.
inline constexpr const char* kImportUnreadable = "Coundn't read import file!";
// Shown when the grid is refused or any phase runs out of memory.
inline constexpr const char* kGridMemory =
    "The Memory for the Output-Values could not be allocated!\n"
    "Please increase Virtual Memory or Sampling Interval!";
inline constexpr const char* kNoValuesFound = "No values found for the selected Measuring Points!";

// Shown when ProbeExportTarget can neither open nor create the target.
inline constexpr const char* kTargetNotCreatable = "Coundn't create export file!";
inline constexpr const char* kAskOverwrite =
    "A file with the same name exists already!\nShould it be overwritten?";
inline constexpr const char* kAskOtherName = "Do you want to select a different filename?";
// Asked each time the save dialog is cancelled; Yes ends the run without a file.
inline constexpr const char* kAskAbortSave = "Do you want to abort 'save'?";
inline constexpr const char* kOutputOpenError = "Error while opening the Output file!";
// A write that fails part-way is reported instead of the closing message.
inline constexpr const char* kOutputWriteError = "Error while writing the Output file!";
// A printf format taking two longs: the rows written, then the number of point columns.
inline constexpr const char* kRecordsWritten =
    "%ld records with %ld Measuring Points each\n have been written!";

// The save dialog's title, filter text and default extension.
inline constexpr const char* kSaveDialogTitle = "Save Data";
inline constexpr const char* kSaveDialogFilter = "Text (tab sepearated) (*.txt)";
inline constexpr const char* kSaveDialogExtension = "txt";
inline constexpr unsigned kSaveDialogFlags = 0x1006;

}  // namespace texts
