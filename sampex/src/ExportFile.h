// The export file: a tab-separated table of 8-bit text with CR LF line ends, a column-id line, a
// description line and one data line per row of the value grid.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ArchivePasses.h"
#include "ExportUi.h"

// The first two lines, CR LF included. A point id's first "=" is dropped.
std::string FormatColumnIdLine(const std::vector<std::string>& vecPointIds);
std::string FormatDescriptionLine(const std::vector<std::string>& vecDescriptions);
// Row r of the grid: "YYYY.MM.DD hh:mm:ss" of ulTime (UTC breakdown), then per column a TAB and
// "%lf" of the value or "" for an empty cell, every "." after the time turned into ",", CR LF.
std::string FormatDataLine(const ValueGrid& grid, size_t stRow, uint32_t ulTime);

// True when the target can be written: it can be read (an existing file), or it can be created,
// in which case the new file is removed again. An existing file is never truncated here.
bool ProbeExportTarget(const std::string& strTarget);

enum class ExportWriteResult { Written, OpenFailed, WriteFailed };

// Writes the file (created or truncated, mode 0666 less the umask) line by line and tells the
// closing message through ui; on failure tells "Error while opening the Output file!" or
// "Error while writing the Output file!" instead.
ExportWriteResult WriteExportFile(const std::string& strTarget,
                                  const std::vector<std::string>& vecPointIds,
                                  const std::vector<std::string>& vecDescriptions,
                                  const ValueGrid& grid, uint32_t ulFirst, uint32_t ulInterval,
                                  ExportUi& ui);
