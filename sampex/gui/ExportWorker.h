// Runs the Write command's export on a thread of its own, so that the dialog keeps painting,
// shows the progress and can cancel. One run at a time; the archive table set that the first
// run opens is kept for later runs until CloseArchiveBase.
#pragma once

#include <QObject>
#include <QThread>
#include <memory>

#include "ArchiveSource.h"
#include "DialogExportUi.h"
#include "ExportRun.h"

enum class ExportEnd { Written, NothingWritten, Failed, Cancelled };

class ExportWorker : public QObject {
    Q_OBJECT

public:
    ExportWorker(QWidget* pDialog, SampexPrompts& prompts, DialogExportUi::Display display);
    // A run still going is cancelled and waited for.
    ~ExportWorker() override;

    // Starts the run; false when one is going.
    bool Start(ExportRequest request);
    bool IsRunning() const { return m_pThread != nullptr; }
    // Ends the running pass at its next progress report; a run in its writing phase finishes.
    void Cancel() { m_ui.Cancel(); }
    // Closes the archive table set; only between runs.
    void CloseArchiveBase();

signals:
    // On the dialog's thread, after the run's thread has ended.
    void Finished(ExportEnd end);

private:
    void Run(const ExportRequest& request);
    void OnThreadEnded();

    DialogExportUi m_ui;
    std::unique_ptr<ArchiveBaseHolder> m_pBases = std::make_unique<ArchiveBaseHolder>();
    std::unique_ptr<QThread> m_pThread;
    ExportEnd m_end = ExportEnd::Failed;
};
