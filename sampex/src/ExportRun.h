// The Write command: one export run from the archive table to the export file, in the phases
// Analyzing Files, Reading Files, Preparing Output and Writing Output.
#pragma once

#include <string>
#include <vector>

#include "ArchiveSource.h"
#include "ExportUi.h"

struct ExportRequest {
    std::string strSource;        // the archive table
    std::string strTarget;        // the export file
    std::string strSamplingText;  // seconds, read like atoi
    bool bOmitStopRecords = false;
    bool bOmitUndefinedStatus = false;
    std::vector<std::string> vecPattern;  // "number TAB point id TAB object number TAB description"
};

enum class ExportOutcome {
    Written,         // the file was written
    NothingWritten,  // no values for the selected points, or the user kept the existing file
    Failed,          // the target, the interval, the table or the memory was not usable
};

// The interval that a sampling text gives: atoi's reading, 0 becoming 1. Outside 1 .. 3600 the
// run refuses it.
long SamplingInterval(const std::string& strSamplingText);

// Runs the export, telling ui its phases, progress and boxes; the title is "Sampex" again when it
// returns. The table set of bases is opened by the first run and kept.
ExportOutcome RunExport(const ExportRequest& request, ArchiveBaseHolder& bases, ExportUi& ui);
