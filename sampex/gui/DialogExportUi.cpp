/*
 * Makes each call from the export run's thread act on the dialog's thread. Calls that return an
 * answer, and calls passing strings by reference, go through OnDialogThread, which blocks until
 * the lambda has run. Title and progress updates go through Show, which queues them without
 * waiting so that the run keeps going. When the caller already is the dialog's thread, both run
 * the function directly, since a blocking queued call to one's own thread would never return.
 */
#include "DialogExportUi.h"

#include <QMetaObject>
#include <QThread>

#include "ExportTexts.h"

namespace {

PromptIcon ToPrompt(BoxIcon icon) {
    return icon == BoxIcon::Exclamation ? PromptIcon::Exclamation : PromptIcon::None;
}

QString ToQ(const std::string& str) { return QString::fromLocal8Bit(str.c_str()); }

}  // namespace

DialogExportUi::DialogExportUi(QWidget* pDialog, SampexPrompts& prompts, Display display)
    : m_pDialog(pDialog), m_prompts(prompts), m_display(std::move(display)) {}

void DialogExportUi::OnDialogThread(const std::function<void()>& fn) {
    if (QThread::currentThread() == m_pDialog->thread()) {
        fn();
        return;
    }
    // BlockingQueuedConnection keeps the worker waiting, so references captured by the callers
    // stay valid while the lambda runs.
    QMetaObject::invokeMethod(m_pDialog, fn, Qt::BlockingQueuedConnection);
}

void DialogExportUi::Show(const std::function<void()>& fn) {
    if (QThread::currentThread() == m_pDialog->thread()) {
        fn();
        return;
    }
    // The caller does not wait, so the lambdas passed here capture their data by value.
    QMetaObject::invokeMethod(m_pDialog, fn, Qt::QueuedConnection);
}

void DialogExportUi::SetTitle(const std::string& strTitle) {
    // strTitle is copied into the lambda because the queued call may run after the caller's string
    // is gone.
    Show([this, strTitle] { m_display.fnTitle(strTitle); });
}

void DialogExportUi::SetSamplingText(const std::string& strText) {
    OnDialogThread([this, &strText] { m_display.fnSamplingText(strText); });
}

void DialogExportUi::Warning(const std::string& strText) {
    OnDialogThread([this, &strText] {
        m_prompts.Box(m_pDialog, texts::kWarningCaption, ToQ(strText), PromptIcon::Exclamation,
                      PromptButtons::Ok);
    });
}

void DialogExportUi::Message(const std::string& strText, BoxIcon icon) {
    OnDialogThread([this, &strText, icon] {
        m_prompts.Box(m_pDialog, texts::kProgramName, ToQ(strText), ToPrompt(icon),
                      PromptButtons::Ok);
    });
}

bool DialogExportUi::AskYesNo(const std::string& strText, BoxIcon icon) {
    bool bYes = false;
    OnDialogThread([this, &strText, icon, &bYes] {
        // bYes is written on the dialog's thread and read only after the blocking call has
        // returned.
        bYes = m_prompts.Box(m_pDialog, texts::kProgramName, ToQ(strText), ToPrompt(icon),
                             PromptButtons::YesNo);
    });
    return bYes;
}

std::optional<std::string> DialogExportUi::ChooseTarget(const std::string& strPreselect) {
    std::optional<std::string> chosen;
    OnDialogThread([this, &strPreselect, &chosen] {
        const FileChoice choice{texts::kSaveDialogTitle, texts::kSaveDialogFilter,
                                ToQ(strPreselect), texts::kSaveDialogExtension};
        // A cancelled file dialog leaves chosen empty. The path is converted back with the local
        // 8-bit encoding, the same one ToQ uses.
        if (const auto path = m_prompts.SaveFile(m_pDialog, choice)) {
            chosen = path->toLocal8Bit().toStdString();
        }
    });
    return chosen;
}

void DialogExportUi::Progress(ExportPhase phase, long lDone, long lTotal) {
    Show([this, phase, lDone, lTotal] { m_display.fnProgress(phase, lDone, lTotal); });
    // The flag is checked after the report is queued, so a cancelled pass still shows its last
    // count before the throw unwinds RunExport.
    if (m_bCancelled) throw ExportCancelled{};
}
