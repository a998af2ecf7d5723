// Write: the export run on the worker's thread, its phase and progress under the lists, Cancel.
#include <QApplication>

#include "SampexDlg.h"

namespace {

// Same local 8-bit conversion as in the dialog's main file.
std::string FromQ(const QString& str) { return str.toLocal8Bit().toStdString(); }

// Writing breaks out to the final return, which also covers any value outside the listed phases.
const char* PhaseName(ExportPhase phase) {
    switch (phase) {
        case ExportPhase::Analyzing:
            return "Analyzing Files";
        case ExportPhase::Reading:
            return "Reading Files";
        case ExportPhase::Preparing:
            return "Preparing Output";
        case ExportPhase::Writing:
            break;
    }
    return "Writing Output";
}

// Progress bars count in int: large tables are shown in steps of 1,024 records.
constexpr long kIntSteps = 1L << 30;
// Shifting by 10 divides by 1,024; this applies only when the total reaches 2^30. A total of
// 2,000,000,000 gives a maximum of 1,953,125.
constexpr int kScaleShift = 10;

}  // namespace

// Each callback captures this and writes straight into the dialog: the window title, the sampling
// edit or the progress bar.
DialogExportUi::Display CSampexDlg::ExportDisplay() {
    DialogExportUi::Display display;
    display.fnTitle = [this](const std::string& strTitle) {
        setWindowTitle(QString::fromLocal8Bit(strTitle.c_str()));
    };
    display.fnSamplingText = [this](const std::string& strText) {
        m_editSampling.setText(QString::fromLocal8Bit(strText.c_str()));
    };
    display.fnProgress = [this](ExportPhase phase, long lDone, long lTotal) {
        ShowProgress(phase, lDone, lTotal);
    };
    return display;
}

void CSampexDlg::OnWrite() {
    // Ignored while a run is going or once the ending has begun.
    if (m_worker.IsRunning() || m_bEnding) return;
    // TakeSelections runs first, so the request's pattern texts reflect the lists as shown.
    TakeSelections();
    ExportRequest request;
    request.strSource = FromQ(m_editSource.text());
    request.strTarget = FromQ(m_editTarget.text());
    request.strSamplingText = FromQ(m_editSampling.text());
    request.bOmitStopRecords = m_checkStopRecords.isChecked();
    request.bOmitUndefinedStatus = m_buttonUndefStatus.isChecked();
    request.vecPattern = m_selection.PatternList().Texts();
    // If Start refuses, the buttons and progress bar stay in their idle state.
    if (!m_worker.Start(std::move(request))) return;
    m_buttonWrite.setEnabled(false);
    m_buttonCancel.setEnabled(true);
    // Range 0..0 shows a busy bar until the first progress report sets real bounds.
    m_progress.setRange(0, 0);
    m_progress.setFormat(QString());
    setCursor(Qt::BusyCursor);
}

void CSampexDlg::ShowProgress(ExportPhase phase, long lDone, long lTotal) {
    const bool bScaled = lTotal >= kIntSteps;
    const long lMax = bScaled ? lTotal >> kScaleShift : lTotal;
    // The maximum is at least 1, because a total of 0 would give the busy range 0..0.
    m_progress.setRange(0, static_cast<int>(std::max(lMax, 1L)));
    // The value is clamped to the maximum; the text below shows the unscaled counts.
    m_progress.setValue(static_cast<int>(std::min(bScaled ? lDone >> kScaleShift : lDone, lMax)));
    m_progress.setFormat(QStringLiteral("%1: %2 of %3")
                             .arg(QString::fromLatin1(PhaseName(phase)))
                             .arg(lDone)
                             .arg(lTotal));
}

void CSampexDlg::OnExportFinished(ExportEnd end) {
    unsetCursor();
    m_buttonCancel.setEnabled(false);
    // Range 0..1 shows a full bar only when the export was written, and an empty bar otherwise.
    m_progress.setRange(0, 1);
    m_progress.setValue(end == ExportEnd::Written ? 1 : 0);
    m_progress.setFormat(end == ExportEnd::Cancelled ? QStringLiteral("Cancelled") : QString());
    ShowLists();
    // Completes an ending that OnEnd deferred while the run was going.
    if (m_bEndAfterRun) FinishEnd();
}
