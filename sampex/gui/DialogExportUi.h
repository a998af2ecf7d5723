// The export run's front end in the dialog. The run works on a thread of its own; every call
// that shows something is carried over to the dialog's thread, and the calls that need an answer
// (boxes, the file dialog) wait for it there. Progress also carries the Cancel: once cancelled,
// the next progress report of a pass ends the run by throwing ExportCancelled, which the worker
// catches; the run's files, tables and memory are released on the way out.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <atomic>
#include <functional>

#include "ExportUi.h"
#include "SampexPrompts.h"

struct ExportCancelled {};

class DialogExportUi : public ExportUi {
public:
    // What the dialog shows of a run; called on the dialog's thread.
    struct Display {
        std::function<void(const std::string&)> fnTitle;
        std::function<void(const std::string&)> fnSamplingText;
        std::function<void(ExportPhase, long lDone, long lTotal)> fnProgress;
    };

    // pDialog: the window the boxes belong to; it outlives the run.
    DialogExportUi(QWidget* pDialog, SampexPrompts& prompts, Display display);

    void SetTitle(const std::string& strTitle) override;
    void SetSamplingText(const std::string& strText) override;
    void Warning(const std::string& strText) override;
    void Message(const std::string& strText, BoxIcon icon) override;
    bool AskYesNo(const std::string& strText, BoxIcon icon) override;
    std::optional<std::string> ChooseTarget(const std::string& strPreselect) override;
    void Progress(ExportPhase phase, long lDone, long lTotal) override;

    // May be called from any thread.
    void Cancel() { m_bCancelled = true; }
    // Before a new run.
    void Reset() { m_bCancelled = false; }
    bool IsCancelled() const { return m_bCancelled; }

private:
    // Runs fn on the dialog's thread and returns when it has run.
    void OnDialogThread(const std::function<void()>& fn);
    void Show(const std::function<void()>& fn);

    QWidget* m_pDialog;
    SampexPrompts& m_prompts;
    Display m_display;
    std::atomic<bool> m_bCancelled = false;
};
