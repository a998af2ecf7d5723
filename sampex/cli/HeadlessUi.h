// The export run's front end on a terminal: boxes become lines, the overwrite question is
// answered by --overwrite, and the progress of a pass is shown while standard error is a terminal.
#pragma once

#include <chrono>

#include "ExportUi.h"

class HeadlessUi : public ExportUi {
public:
    // bTimings: each phase's wall time goes to standard error when it ends.
    HeadlessUi(bool bOverwrite, bool bTimings);

    void SetTitle(const std::string& strTitle) override;
    void SetSamplingText(const std::string& strText) override;
    void Warning(const std::string& strText) override;
    void Message(const std::string& strText, BoxIcon icon) override;
    bool AskYesNo(const std::string& strText, BoxIcon icon) override;
    std::optional<std::string> ChooseTarget(const std::string& strPreselect) override;
    void Progress(ExportPhase phase, long lDone, long lTotal) override;

private:
    void EndProgressLine();
    void EndPhaseTiming();

    bool _bOverwrite;
    bool _bTerminal;
    bool _bProgressShown = false;
    bool _bTimings;
    std::string _strTitle;
    std::chrono::steady_clock::time_point _phaseStart;
};
