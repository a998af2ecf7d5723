/*
 * Builds Sampex's main dialog, moves the profile's settings into the widgets and back, handles the
 * file choices and manages the ending. The constructor lays out and names the widgets and wires
 * every signal to its handler. Only then does it load the profile and show the lists, so loading
 * already triggers the connected handlers. Ending goes through OnEnd, which waits for a running
 * export to report Finished; FinishEnd then saves the settings, disconnects the server, closes the
 * archive base and closes the dialog. Every box and file dialog goes through the SampexPrompts
 * object in m_pPrompts.
 */
#include "SampexDlg.h"

#include <QApplication>
#include <QKeyEvent>

#include "AboutDlg.h"
#include "ExportTexts.h"
#include "SampexHelp.h"

namespace {

// Both directions go through the local 8-bit encoding, so characters it cannot hold do not survive
// a round trip.
QString ToQ(const std::string& str) { return QString::fromLocal8Bit(str.c_str()); }
std::string FromQ(const QString& str) { return str.toLocal8Bit().toStdString(); }

// The folder part of a path, up to and including its last '/'; empty without one.
std::string FolderOf(const std::string& strPath) {
    // Only '/' is searched: "D:/arc/_ARCHIVE.DBF" gives "D:/arc/", while a path written only with
    // backslashes gives empty, and the file dialog then starts from just the pattern.
    const size_t stSlash = strPath.rfind('/');
    return stSlash == std::string::npos ? std::string() : strPath.substr(0, stSlash + 1);
}

// %1 is replaced with the problem text that ::SaveSettings reports.
constexpr const char* kSettingsNotSaved = "The settings could not be saved:\n%1";

}  // namespace

// m_worker is initialised last and receives *m_pPrompts, which already holds the moved-in prompts
// because m_pPrompts is declared earlier; ExportDisplay's callbacks capture this.
CSampexDlg::CSampexDlg(std::filesystem::path profile, std::unique_ptr<SampexPrompts> pPrompts,
                       QString strReadme, QWidget* pParent)
    : QDialog(pParent),
      m_profile(std::move(profile)),
      m_pPrompts(std::move(pPrompts)),
      m_strReadme(std::move(strReadme)),
      m_layout(this),
      m_groupFilters(QStringLiteral("Filters")),
      m_groupSelected(QStringLiteral("Selected")),
      m_groupPattern(QStringLiteral("Pattern")),
      m_labelSource(QStringLiteral("Source File")),
      m_buttonSource(QStringLiteral("Select...")),
      m_labelDoFile(QStringLiteral("Object File [.DO]")),
      m_buttonDoFile(QStringLiteral("Select...")),
      m_buttonConnect(QStringLiteral("Connect")),
      m_checkWildCard(QStringLiteral("String")),
      m_labelTechGroup(QStringLiteral("Technology Group:")),
      m_labelStation(QStringLiteral("Vantic Station:")),
      m_labelSection(QStringLiteral("Data Section:")),
      m_checkRecorded(QStringLiteral("Recorded Objects")),
      m_checkMP(QStringLiteral("MP")),
      m_checkPO(QStringLiteral("PO")),
      m_checkPV(QStringLiteral("PV")),
      m_checkSO(QStringLiteral("SO")),
      m_checkStopRecords(QStringLiteral("Stop - Records")),
      m_buttonUndefStatus(QStringLiteral("Status Undefined")),
      m_buttonClear(QStringLiteral("Clear")),
      m_buttonSave(QStringLiteral("Save ...")),
      m_buttonLoad(QStringLiteral("Load ...")),
      m_buttonAdd(QStringLiteral("Add ...")),
      m_labelObjects(QStringLiteral("Objects:")),
      m_labelObjectQuantity(QStringLiteral("Quantity")),
      m_labelPattern(QStringLiteral("Pattern list:")),
      m_labelDateTime(QStringLiteral(" 1        Date / Time")),
      m_labelPatternQuantity(QStringLiteral("Quantity")),
      m_buttonToPattern(QStringLiteral("-->")),
      m_buttonToObjects(QStringLiteral("<--")),
      m_labelTarget(QStringLiteral("Target File")),
      m_buttonTarget(QStringLiteral("Select...")),
      m_labelSampling(QStringLiteral("Sampling: [1..n sec]")),
      m_buttonWrite(QStringLiteral("Write")),
      m_buttonCancel(QStringLiteral("Cancel")),
      m_buttonSaveSettings(QStringLiteral("Save settings")),
      m_buttonEnd(QStringLiteral("End")),
      m_actionAbout(QStringLiteral("&About Sampex")),
      m_shortcutHelp(QKeySequence::HelpContents, this),
      m_worker(this, *m_pPrompts, ExportDisplay()) {
    // LayOut and ConnectControls must run before LoadSettings: loading sets the DO file edit,
    // whose textChanged must already reach OnDoFileChanged, and the widgets it fills must exist.
    LayOut();
    ConnectControls();
    LoadSettings();
    ShowLists();
    // Save settings is on at every start.
    m_buttonSaveSettings.setChecked(true);
    // With ActionsContextMenu, a right click on the dialog shows its actions, so About is reached
    // from that menu.
    addAction(&m_actionAbout);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

CSampexDlg::~CSampexDlg() = default;

void CSampexDlg::ConnectControls() {
    connect(&m_buttonSource, &QPushButton::clicked, this, &CSampexDlg::OnSelectSource);
    connect(&m_buttonTarget, &QPushButton::clicked, this, &CSampexDlg::OnSelectTarget);
    connect(&m_buttonDoFile, &QPushButton::clicked, this, &CSampexDlg::OnSelectDoFile);
    connect(&m_editDoFile, &QLineEdit::textChanged, this, &CSampexDlg::OnDoFileChanged);
    connect(&m_buttonConnect, &QPushButton::clicked, this, &CSampexDlg::OnConnect);

    // activated fires only on a user's choice, so filling the combos or setting their edit text
    // does not refresh the list.
    for (QComboBox* pCombo : {&m_comboTechGroup, &m_comboStation, &m_comboSection}) {
        connect(pCombo, &QComboBox::activated, this, &CSampexDlg::RefreshObjectList);
    }
    for (QCheckBox* pCheck :
         {&m_checkMP, &m_checkPO, &m_checkPV, &m_checkSO, &m_checkRecorded, &m_checkWildCard}) {
        // clicked, unlike toggled, is not emitted by setChecked, so loading the profile does not
        // refresh the list for each box.
        connect(pCheck, &QCheckBox::clicked, this, &CSampexDlg::RefreshObjectList);
    }
    connect(&m_editWildCard, &QLineEdit::textChanged, this, &CSampexDlg::RefreshObjectList);

    connect(&m_buttonToPattern, &QPushButton::clicked, this, &CSampexDlg::OnToPattern);
    // OnToObjects(false) moves only the selected pattern items; Clear below passes true to move
    // them all.
    connect(&m_buttonToObjects, &QPushButton::clicked, this, [this] { OnToObjects(false); });
    connect(&m_buttonClear, &QPushButton::clicked, this, [this] { OnToObjects(true); });
    connect(&m_listObjects, &SelectionListBox::DoubleClickedItem, this, &CSampexDlg::OnToPattern);
    connect(&m_listPattern, &SelectionListBox::DoubleClickedItem, this,
            [this] { OnToObjects(false); });
    connect(&m_listPattern, &SelectionListBox::ItemDragged, this, &CSampexDlg::OnPatternDragged);
    connect(&m_buttonSave, &QPushButton::clicked, this, &CSampexDlg::OnSavePattern);
    connect(&m_buttonLoad, &QPushButton::clicked, this, [this] { OnAddPattern(true); });
    connect(&m_buttonAdd, &QPushButton::clicked, this, [this] { OnAddPattern(false); });

    connect(&m_buttonWrite, &QPushButton::clicked, this, &CSampexDlg::OnWrite);
    // Cancel only asks the worker to stop; the dialog changes state when Finished arrives.
    connect(&m_buttonCancel, &QPushButton::clicked, this, [this] { m_worker.Cancel(); });
    // Finished is where the dialog learns that a run ended, and where an ending deferred by OnEnd
    // completes.
    connect(&m_worker, &ExportWorker::Finished, this, &CSampexDlg::OnExportFinished);
    connect(&m_buttonEnd, &QPushButton::clicked, this, &CSampexDlg::OnEnd);
    connect(&m_actionAbout, &QAction::triggered, this, &CSampexDlg::ShowAbout);
    // The help key shows m_strReadme through ShowSampexHelp.
    connect(&m_shortcutHelp, &QShortcut::activated, this, [this] { ShowSampexHelp(m_strReadme); });
}

void CSampexDlg::LoadSettings() {
    const CSampexSettings s = ::LoadSettings(m_profile);
    m_checkStopRecords.setChecked(s.m_bOmitStopRecords);
    m_buttonUndefStatus.setChecked(s.m_bOmitUndefinedStatus);
    m_editSampling.setText(ToQ(s.m_strSampling));
    m_editSource.setText(ToQ(s.m_strImportPath));
    m_editDoFile.setText(ToQ(s.m_strObjectPath));
    // The explicit call sets Connect's enabled state whether or not setText emitted textChanged.
    OnDoFileChanged();
    m_editTarget.setText(ToQ(s.m_strExportPath));
    // Only the edit parts: the drop-downs are filled when connecting and select nothing before.
    m_comboTechGroup.setEditText(ToQ(s.m_strSelectedTechId));
    m_comboStation.setEditText(ToQ(s.m_strSelectedStation));
    m_comboSection.setEditText(ToQ(s.m_strSelectedSection));
    m_checkRecorded.setChecked(s.m_bUseDoarch);
    m_checkMP.setChecked(s.m_bBrowseMP);
    m_checkPO.setChecked(s.m_bBrowsePO);
    m_checkPV.setChecked(s.m_bBrowsePV);
    m_checkSO.setChecked(s.m_bBrowseSO);
    m_checkWildCard.setChecked(s.m_bFilterWildCard);
    {
        // Typing in the mask refreshes the list; setting it from the profile does not.
        const QSignalBlocker blocker(m_editWildCard);
        m_editWildCard.setText(ToQ(s.m_strWildCard));
    }
    // The pattern path from the profile; OnSelectDoFile later overwrites it with each chosen
    // project path.
    m_strLastPath = s.m_strPatternPath;
}

void CSampexDlg::SaveSettings() {
    // With Save settings off nothing is written and the profile keeps its old contents.
    if (!m_buttonSaveSettings.isChecked()) return;
    // Every field is taken from the widgets as they are now, not from what LoadSettings read.
    CSampexSettings s;
    s.m_strSampling = FromQ(m_editSampling.text());
    s.m_bOmitStopRecords = m_checkStopRecords.isChecked();
    s.m_bOmitUndefinedStatus = m_buttonUndefStatus.isChecked();
    s.m_strImportPath = FromQ(m_editSource.text());
    s.m_strObjectPath = FromQ(m_editDoFile.text());
    s.m_strExportPath = FromQ(m_editTarget.text());
    s.m_strPatternPath = m_strLastPath;
    // For these editable combos, currentText is the edit text, so a typed or restored value is
    // saved even if it is not an item.
    s.m_strSelectedTechId = FromQ(m_comboTechGroup.currentText());
    s.m_strSelectedStation = FromQ(m_comboStation.currentText());
    s.m_strSelectedSection = FromQ(m_comboSection.currentText());
    s.m_bUseDoarch = m_checkRecorded.isChecked();
    s.m_bBrowseMP = m_checkMP.isChecked();
    s.m_bBrowsePO = m_checkPO.isChecked();
    s.m_bBrowsePV = m_checkPV.isChecked();
    s.m_bBrowseSO = m_checkSO.isChecked();
    s.m_bFilterWildCard = m_checkWildCard.isChecked();
    s.m_strWildCard = FromQ(m_editWildCard.text());
    std::string strProblem;
    // A failure only shows a warning; FinishEnd goes on with the ending afterwards.
    if (!::SaveSettings(s, m_profile, strProblem)) {
        m_pPrompts->Box(this, texts::kWarningCaption,
                        QString::fromLatin1(kSettingsNotSaved).arg(ToQ(strProblem)),
                        PromptIcon::Exclamation, PromptButtons::Ok);
    }
}

void CSampexDlg::keyPressEvent(QKeyEvent* pEvent) {
    // Escape is accepted and dropped, so it never reaches QDialog's handling and cannot close the
    // dialog.
    if (pEvent->key() == Qt::Key_Escape) {
        pEvent->accept();
        return;
    }
    QDialog::keyPressEvent(pEvent);
}

// The close box and any other reject take the same path as the End button.
void CSampexDlg::reject() { OnEnd(); }

void CSampexDlg::OnEnd() {
    // m_bEnding turns repeated End clicks or closes into no-ops.
    if (m_bEnding) return;
    m_bEnding = true;
    m_buttonEnd.setEnabled(false);
    if (m_worker.IsRunning()) {
        // The run's thread may wait for a box on this one: end once it has finished.
        m_bEndAfterRun = true;
        // Cancel lets the run's thread finish; OnExportFinished sees m_bEndAfterRun and calls
        // FinishEnd.
        m_worker.Cancel();
        return;
    }
    FinishEnd();
}

void CSampexDlg::FinishEnd() {
    // The wait cursor covers saving, disconnecting and closing. Settings are saved first, while
    // the widgets still hold their values.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    SaveSettings();
    m_selection.DisconnectServer();
    m_worker.CloseArchiveBase();
    QApplication::restoreOverrideCursor();
    // done(Rejected) ends the dialog's modal run.
    QDialog::done(QDialog::Rejected);
}

void CSampexDlg::ShowAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CSampexDlg::BringForward() {
    // A minimized window is restored first so that raising and activating make it visible.
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
}

bool CSampexDlg::Ask(const QString& strCaption, const std::string& strText, PromptIcon icon,
                     PromptButtons buttons) {
    // Returns the prompt's answer; ShowMessage ignores it.
    return m_pPrompts->Box(this, strCaption, ToQ(strText), icon, buttons);
}

void CSampexDlg::ShowMessage(const std::optional<UserMessage>& message) {
    // An empty message shows nothing. Only Exclamation is mapped; any other BoxIcon shows no icon.
    if (!message) return;
    Ask(texts::kProgramName, message->strText,
        message->icon == BoxIcon::Exclamation ? PromptIcon::Exclamation : PromptIcon::None,
        PromptButtons::Ok);
}

void CSampexDlg::OnSelectSource() {
    const FileChoice choice{QStringLiteral("Open _ARCHIVE.DBF"),
                            QStringLiteral("dBase Table (*.dbf)"),
                            ToQ(FolderOf(FromQ(m_editSource.text())) + "*.dbf"), QString()};
    if (const auto path = m_pPrompts->OpenFile(this, choice)) m_editSource.setText(*path);
}

void CSampexDlg::OnSelectTarget() {
    const FileChoice choice{texts::kSaveDialogTitle, texts::kSaveDialogFilter,
                            ToQ(FolderOf(FromQ(m_editTarget.text())) + "*.txt"),
                            texts::kSaveDialogExtension};
    // Same as the source, with the target's folder, *.txt and a default extension.
    if (const auto path = m_pPrompts->SaveFile(this, choice)) m_editTarget.setText(*path);
}

void CSampexDlg::OnSelectDoFile() {
    const FileChoice choice{texts::kDoFileTitle, QStringLiteral("DO Files (*.do)"),
                            ToQ(DoFileDialogStart(m_profile)), texts::kDoFileExtension};
    // The chosen path is also kept in m_strLastPath, which SaveSettings stores as the pattern
    // path; setting the edit triggers OnDoFileChanged.
    if (const auto path = m_pPrompts->OpenFile(this, choice)) {
        m_strLastPath = FromQ(*path);
        m_editDoFile.setText(*path);
    }
}

void CSampexDlg::OnDoFileChanged() {
    // Connect is enabled only while not connected and while SampexSelection accepts the DO path.
    m_buttonConnect.setEnabled(!m_selection.IsConnected() &&
                               SampexSelection::CanConnect(FromQ(m_editDoFile.text())));
}
