/*
 * Runs one export. It first checks that the target is writable and the interval is in range, then
 * analyzes the archive into a TimeKeyMap to find the first and last time stamps, which size the
 * value grid. After that it reads the selected points into the grid, fills the gaps and writes the
 * file. RunTitle keeps the window title in step with each phase, and every failure leaves through
 * a warning or a message together with an outcome.
 */
#include "ExportRun.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <new>
#include <optional>

#include "ArchivePasses.h"
#include "ColumnLists.h"
#include "ExportFile.h"
#include "ExportTexts.h"
#include "TimeKeyMap.h"

namespace {

constexpr long kMinInterval = 1;
constexpr long kMaxInterval = 3600;

// Sets the phase title when made and "Sampex" when the run ends, however it ends.
class RunTitle {
public:
    explicit RunTitle(ExportUi& ui) : _ui(ui) {}
    ~RunTitle() { _ui.SetTitle(texts::kProgramName); }
    RunTitle(const RunTitle&) = delete;
    RunTitle& operator=(const RunTitle&) = delete;
    void Phase(const char* pszSuffix) {
        _ui.SetTitle(std::string(texts::kProgramName) + pszSuffix);
    }

private:
    ExportUi& _ui;
};

// The target's folder: up to and including its last '/'; a target without one stays as it is.
std::string TargetDirectory(const std::string& strTarget) {
    const size_t stSlash = strTarget.rfind('/');
    // For example, "/data/out.txt" gives "/data/", while "out.txt" is returned as it is.
    return stSlash == std::string::npos ? strTarget : strTarget.substr(0, stSlash + 1);
}

// A target that can be read exists; so does one that is there but cannot be read, so that it is
// not replaced without the question.
bool TargetExists(const std::string& strTarget) {
    if (FILE* pFile = std::fopen(strTarget.c_str(), "rb")) {
        std::fclose(pFile);
        return true;
    }
    struct stat info;
    return ::stat(strTarget.c_str(), &info) == 0;
}

// The overwrite question and the choice of another name, until the file is written or the user
// gives up.
ExportOutcome WritePhase(std::string strTarget, const ColumnLists& columns, const ValueGrid& grid,
                         uint32_t ulFirst, uint32_t ulInterval, ExportUi& ui) {
    for (;;) {
        const bool bExists = TargetExists(strTarget);
        // The overwrite question is asked only when the target exists; answering No leads to the
        // offer of another name.
        const bool bOverwrite = !bExists || ui.AskYesNo(texts::kAskOverwrite, BoxIcon::Exclamation);
        if (bOverwrite) {
            const ExportWriteResult result =
                WriteExportFile(strTarget, columns.vecPointIds, columns.vecDescriptions, grid,
                                ulFirst, ulInterval, ui);
            return result == ExportWriteResult::Written ? ExportOutcome::Written
                                                        : ExportOutcome::Failed;
        }
        if (!ui.AskYesNo(texts::kAskOtherName, BoxIcon::None)) return ExportOutcome::NothingWritten;
        // The dialog is preselected with this folder followed by "*.txt".
        strTarget = TargetDirectory(strTarget);
        std::optional<std::string> chosen;
        // Each cancel of the dialog asks whether to abort; answering No reopens the dialog with
        // the same preselection.
        while (!(chosen = ui.ChooseTarget(strTarget + "*.txt"))) {
            if (ui.AskYesNo(texts::kAskAbortSave, BoxIcon::Exclamation)) {
                return ExportOutcome::NothingWritten;
            }
        }
        // The loop runs again, so the newly chosen name is also checked for an existing file.
        strTarget = *chosen;
    }
}

}  // namespace

long SamplingInterval(const std::string& strSamplingText) {
    // atol gives 0 for text that is not a number, and that 0 becomes 1; negative values are kept
    // here and refused later by the range check.
    const long lInterval = std::atol(strSamplingText.c_str());
    return lInterval == 0 ? 1 : lInterval;
}

ExportOutcome RunExport(const ExportRequest& request, ArchiveBaseHolder& bases, ExportUi& ui) {
    RunTitle title(ui);
    if (!ProbeExportTarget(request.strTarget)) {
        ui.Warning(texts::kTargetNotCreatable);
        return ExportOutcome::Failed;
    }
    const long lInterval = SamplingInterval(request.strSamplingText);
    // The field is reset to "1" only when the text read as 0, so that it shows the interval
    // actually used.
    if (std::atol(request.strSamplingText.c_str()) == 0) ui.SetSamplingText("1");
    if (lInterval < kMinInterval || lInterval > kMaxInterval) {
        ui.Warning(texts::kIntervalRange);
        return ExportOutcome::Failed;
    }
    // After the range check, the cast to 32 bits loses nothing.
    const uint32_t ulInterval = static_cast<uint32_t>(lInterval);

    ColumnLists columns;
    BuildColumnLists(request.vecPattern, columns);
    ValueGrid grid;
    uint32_t ulFirst = 0;
    try {
        // The map lives only for the analysis; afterwards only its first time is kept.
        TimeKeyMap map;
        title.Phase(texts::kTitleAnalyzing);
        if (!AnalyzeArchive(bases, map, request.strSource, request.bOmitStopRecords,
                            [&](long lDone, long lTotal) {
                                ui.Progress(ExportPhase::Analyzing, lDone, lTotal);
                            })) {
            ui.Warning(texts::kImportUnreadable);
            return ExportOutcome::Failed;
        }
        ulFirst = map.First();
        // The grid gets one column per point id and one row per axis step from the first to the
        // last time stamp.
        const uint64_t ullRows = AxisRows(ulFirst, map.Last(), ulInterval);
        if (!AllocateValueGrid(grid, columns.vecPointIds.size(), static_cast<size_t>(ullRows))) {
            ui.Warning(texts::kGridMemory);
            return ExportOutcome::Failed;
        }
    } catch (const std::bad_alloc&) {
        // A bad_alloc from the map or the grid gives the same memory warning as a refused
        // allocation.
        ui.Warning(texts::kGridMemory);
        return ExportOutcome::Failed;
    }

    title.Phase(texts::kTitleReading);
    bool bFound = false;
    try {
        bFound = ReadArchive(
            bases, request.strSource, columns.vecPointIds, grid, ulFirst, ulInterval,
            request.bOmitStopRecords, request.bOmitUndefinedStatus,
            [&](long lDone, long lTotal) { ui.Progress(ExportPhase::Reading, lDone, lTotal); });
    } catch (const std::bad_alloc&) {
        ui.Warning(texts::kGridMemory);
        return ExportOutcome::Failed;
    }
    // Finding no values for any selected point is not treated as a failure; the run simply ends
    // without a file.
    if (!bFound) {
        ui.Message(texts::kNoValuesFound, BoxIcon::Exclamation);
        return ExportOutcome::NothingWritten;
    }
    title.Phase(texts::kTitlePreparing);
    // FillGaps runs only after every value has been read, and before the write.
    FillGaps(grid);
    title.Phase(texts::kTitleWriting);
    return WritePhase(request.strTarget, columns, grid, ulFirst, ulInterval, ui);
}
