/*
 * Runs one export at a time on a QThread created per run. The run's outcome is stored in m_end and
 * handed out through Finished. OnThreadEnded is reached through a queued connection on the
 * worker's thread, and it joins and drops the thread before emitting. The archive table set in
 * m_pBases is shared by successive runs.
 */
#include "ExportWorker.h"

#include <QCoreApplication>
#include <exception>
#include <string>

#include "kr/KrThrow.h"

namespace {

constexpr unsigned long kEndWaitMs = 20;

ExportEnd ToEnd(ExportOutcome outcome) {
    switch (outcome) {
        case ExportOutcome::Written:
            return ExportEnd::Written;
        case ExportOutcome::NothingWritten:
            return ExportEnd::NothingWritten;
        case ExportOutcome::Failed:
            break;
    }
    return ExportEnd::Failed;
}

}  // namespace

ExportWorker::ExportWorker(QWidget* pDialog, SampexPrompts& prompts,
                           DialogExportUi::Display display)
    : QObject(pDialog), m_ui(pDialog, prompts, std::move(display)) {}

ExportWorker::~ExportWorker() {
    if (!m_pThread) return;
    // The wait loop keeps processing events because the run may be blocked in a call queued to
    // this thread. A plain wait would never return then.
    m_ui.Cancel();
    // The run may wait for an answer on this thread: keep answering until it has ended.
    while (!m_pThread->wait(kEndWaitMs)) QCoreApplication::processEvents();
}

bool ExportWorker::Start(ExportRequest request) {
    if (m_pThread) return false;
    m_ui.Reset();
    // The request is moved into the lambda, so the run owns its copy for the thread's whole life.
    m_pThread.reset(QThread::create([this, request = std::move(request)] { Run(request); }));
    // The queued connection delivers the end on this object's thread, not on the ending thread.
    connect(m_pThread.get(), &QThread::finished, this, &ExportWorker::OnThreadEnded,
            Qt::QueuedConnection);
    m_pThread->start();
    return true;
}

void ExportWorker::Run(const ExportRequest& request) {
    try {
        m_end = ToEnd(RunExport(request, *m_pBases, m_ui));
    } catch (const ExportCancelled&) {
        m_end = ExportEnd::Cancelled;
    } catch (const KrError& error) {
        // Errors are reported through the dialog's box and end as Failed. Exceptions of other
        // types are not caught here.
        m_ui.Warning(error.GetCharPtr());
        m_end = ExportEnd::Failed;
    } catch (const std::exception& error) {
        m_ui.Warning(error.what());
        m_end = ExportEnd::Failed;
    }
}

void ExportWorker::OnThreadEnded() {
    if (!m_pThread) return;
    // Waiting for the thread to finish makes m_end, written on the run's thread, safe to read
    // here.
    m_pThread->wait();
    m_pThread.reset();
    emit Finished(m_end);
}

void ExportWorker::CloseArchiveBase() {
    // Replacing the holder destroys the old set. This is skipped while a run uses it, and the next
    // run opens a new set.
    if (!m_pThread) m_pBases = std::make_unique<ArchiveBaseHolder>();
}
