// The connection, the filters and the two lists: the controls are written into the selection,
// its command runs, and the lists, quantities and Write are shown again from it.
#include <QSignalBlocker>

#include "SampexDlg.h"
#include "SelectMessage.h"

namespace {

// Both conversions go through the local 8-bit encoding, so text typed into a control and text
// coming from the selection are converted the same way in both directions.
QString ToQ(const std::string& str) { return QString::fromLocal8Bit(str.c_str()); }
std::string FromQ(const QString& str) { return str.toLocal8Bit().toStdString(); }

// The text of the drop-down's selected entry; empty when none is selected.
std::string SelectedText(const QComboBox& combo) {
    const int nIndex = combo.currentIndex();
    // A typed text that differs from the entry at the current index counts as no selection, so the
    // filter gets an empty string rather than the entry that happens to be current.
    if (nIndex < 0 || combo.itemText(nIndex) != combo.currentText()) return {};
    return FromQ(combo.itemText(nIndex));
}

// Fills the drop-down with the entries and selects none; the edit part keeps its text.
void Fill(QComboBox& combo, const std::vector<std::string>& vecEntries) {
    // Signals are blocked so that clearing and refilling the entries fires none of the drop-down's
    // change signals.
    const QSignalBlocker blocker(combo);
    const QString strText = combo.currentText();
    combo.clear();
    for (const std::string& strEntry : vecEntries) combo.addItem(ToQ(strEntry));
    // With index -1 and the saved edit text put back, whatever the user had typed stays visible,
    // but SelectedText gives an empty string until an entry is picked again.
    combo.setCurrentIndex(-1);
    combo.setEditText(strText);
}

// Qt's form of a filter text "Name (*.x)|*.x|All Files (*.*)|*.*||": "*.*" is every file.
QString QtFilter(const char* pszFilter) {
    const QStringList parts = QString::fromLatin1(pszFilter).split('|', Qt::SkipEmptyParts);
    QStringList filters;
    // The parts come in name/pattern pairs, and only the names are kept because Qt reads the
    // patterns from the parentheses. For example, "Name (*.x)|*.x|All Files (*.*)|*.*||" gives
    // four parts and becomes "Name (*.x);;All Files (*)". A trailing unpaired part is dropped by
    // the n + 1 test.
    for (qsizetype n = 0; n + 1 < parts.size(); n += 2) {
        QString strName = parts[n];
        filters << strName.replace(QStringLiteral("(*.*)"), QStringLiteral("(*)"));
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace

void CSampexDlg::OnConnect() {
    // The filter is written into the selection before connecting, so whatever list the connection
    // produces follows the controls' current settings.
    TakeFilter();
    m_selection.ConnectServer(FromQ(m_editDoFile.text()));
    // The DO-file controls are frozen and the list buttons enabled only after a successful
    // connection; on failure the dialog stays ready for another attempt.
    if (m_selection.IsConnected()) {
        m_editDoFile.setReadOnly(true);
        m_buttonDoFile.setEnabled(false);
        m_buttonConnect.setEnabled(false);
        for (QPushButton* pButton : {&m_buttonClear, &m_buttonSave, &m_buttonLoad, &m_buttonAdd}) {
            pButton->setEnabled(true);
        }
    }
    // The drop-downs and lists are refreshed either way, so after a failed connection they show
    // whatever the selection holds.
    FillDropDowns();
    ShowLists();
    if (!m_selection.ObjectList().IsEmpty()) m_listObjects.setFocus();
}

void CSampexDlg::FillDropDowns() {
    Fill(m_comboTechGroup, m_selection.TechGroups());
    Fill(m_comboStation, m_selection.Stations());
    Fill(m_comboSection, m_selection.Sections());
}

void CSampexDlg::TakeFilter() {
    ObjectFilter& filter = m_selection.Filter();
    filter.bMaskOn = m_checkWildCard.isChecked();
    filter.strMask = FromQ(m_editWildCard.text());
    filter.bRecordedOnly = m_checkRecorded.isChecked();
    filter.strTechGroup = SelectedText(m_comboTechGroup);
    filter.strStation = SelectedText(m_comboStation);
    filter.strSection = SelectedText(m_comboSection);
    filter.bMP = m_checkMP.isChecked();
    filter.bPO = m_checkPO.isChecked();
    filter.bPV = m_checkPV.isChecked();
    filter.bSO = m_checkSO.isChecked();
}

void CSampexDlg::RefreshObjectList() {
    // The views' selections are copied into the model first, so the refresh works from what the
    // user selected on screen.
    TakeSelections();
    TakeFilter();
    m_selection.RefreshObjectList();
    ShowLists();
}

void CSampexDlg::TakeSelections() {
    m_listObjects.TakeSelection(m_selection.ObjectList());
    m_listPattern.TakeSelection(m_selection.PatternList());
}

void CSampexDlg::ShowLists() {
    m_listObjects.Show(m_selection.ObjectList());
    m_listPattern.Show(m_selection.PatternList());
    m_editObjectQuantity.setText(QString::number(m_selection.ObjectQuantity()));
    m_editPatternQuantity.setText(QString::number(m_selection.PatternQuantity()));
    // Write stays disabled while the worker runs, even when the selection alone would allow it.
    m_buttonWrite.setEnabled(m_selection.IsWriteEnabled() && !m_worker.IsRunning());
}

void CSampexDlg::OnToPattern() {
    TakeSelections();
    const std::optional<UserMessage> message = m_selection.MoveObjectsToPattern();
    ShowLists();
    ShowMessage(message);
}

void CSampexDlg::OnToObjects(bool bAll) {
    TakeSelections();
    TakeFilter();
    m_selection.MovePatternToObjects(bAll);
    ShowLists();
}

void CSampexDlg::OnPatternDragged(int nFrom, int nTo) {
    TakeSelections();
    m_selection.MovePatternItem(static_cast<size_t>(nFrom), static_cast<size_t>(nTo));
    ShowLists();
}

void CSampexDlg::OnSavePattern() {
    // rfind gives npos when there is no '/', and npos + 1 wraps to 0, so the folder is empty; for
    // "/data/a.pat" the folder is "/data/".
    const std::string strFolder = m_strLastPath.substr(0, m_strLastPath.rfind('/') + 1);
    const FileChoice choice{QString(), QtFilter(texts::kPatternSaveFilter),
                            ToQ(strFolder + texts::kPatternSavePreselect), QString()};
    const std::optional<QString> path = m_pPrompts->SaveFile(this, choice);
    if (!path) return;
    const std::optional<UserMessage> message = m_selection.SavePatternFile(FromQ(*path));
    // The path is remembered only when saving returned no message.
    if (!message) m_strLastPath = FromQ(*path);
    ShowMessage(message);
}

void CSampexDlg::OnAddPattern(bool bLoad) {
    TakeSelections();
    TakeFilter();
    // Load first moves the whole pattern back to the objects, so the file replaces the pattern;
    // Add keeps the pattern and is refused with a message when the pattern is full.
    if (bLoad) {
        m_selection.MovePatternToObjects(true);
        ShowLists();
    } else if (m_selection.IsPatternFull()) {
        ShowMessage(SampexSelection::LimitReachedMessage());
        return;
    }
    const FileChoice choice{texts::kPatternOpenTitle, texts::kPatternOpenFilter, ToQ(m_strLastPath),
                            texts::kPatternOpenExtension};
    const std::optional<QString> path = m_pPrompts->OpenFile(this, choice);
    if (!path) return;
    // The path is remembered before AddPatternFile runs, so the next dialog starts there even when
    // this load fails.
    m_strLastPath = FromQ(*path);
    const std::optional<UserMessage> message = m_selection.AddPatternFile(m_strLastPath);
    ShowLists();
    ShowMessage(message);
}
