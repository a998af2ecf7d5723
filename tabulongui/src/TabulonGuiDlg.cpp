/*
 * The main dialog keeps its widgets as the view and m_values as the model. Each handler first
 * calls TakeValues to copy the widgets into m_values, changes m_values, then calls ShowValues to
 * write them back, so both agree after every handler. The history is loaded once in the
 * constructor and changes only in OnConvert, which inserts the file text, stores the history and
 * refills the combo box. A status label below the buttons reports each start and grows the dialog
 * when it needs more room.
 */
#include "TabulonGuiDlg.h"

#include <QFileDialog>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStringList>
#include <QStyle>

#include "ConvertCommand.h"
#include "FileSelection.h"
#include "HistorySettings.h"
#include "TabulonGuiStrings.h"
#include "TabulonLauncher.h"

namespace {

// Window title and the caption of every message box.
constexpr const char* kCaption = "TabulonGui";
// The dialog's designed size in dialog units (a quarter of the average character width, an
// eighth of the character height).
constexpr int kWidthDlu = 460;

QString ToQ(const std::string& str) { return QString::fromStdString(str); }

}  // namespace

CTabulonGuiDlg::CTabulonGuiDlg(std::string strTabulon, QWidget* pParent)
    : QDialog(pParent),
      m_strTabulon(std::move(strTabulon)),
      m_layout(this),
      m_radioDbfToXml(QStringLiteral("&DBF -> XML")),
      m_radioXmlToDbf(QStringLiteral("&XML -> DBF")),
      m_labelFile(QStringLiteral("File/Director&y")),
      m_buttonFile(QStringLiteral("&File...")),
      m_buttonDirectory(QStringLiteral("D&irectory...")),
      m_checkRecursive(QStringLiteral("&Recursive")),
      m_checkPreserveDeleted(QStringLiteral("&Preserve deleted records")),
      m_checkTrim(QStringLiteral("Remove leading and &trailing whitespace")),
      m_checkLeaveOpen(QStringLiteral("&Leave output windows open")),
      m_buttonConvert(QStringLiteral("&Convert")),
      m_buttonClose(QStringLiteral("Cl&ose")) {
    setWindowTitle(kCaption);
    setWindowIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    LayOut();
    Connect();

    m_history = LoadHistory();
    // Only the file text is restored from the history; direction and options start from m_values's
    // own values.
    m_values.m_strFile = m_history.Newest();
    ShowHistory();
    ShowValues();
}

void CTabulonGuiDlg::LayOut() {
    // Fixed object names let a control be looked up with findChild.
    m_radioDbfToXml.setObjectName("IDC_DBF_TO_XML");
    m_radioXmlToDbf.setObjectName("IDC_XML_TO_DBF");
    m_comboFile.setObjectName("IDC_FILE");
    m_buttonFile.setObjectName("IDC_SELECT_FILE");
    m_buttonDirectory.setObjectName("IDC_SELECT_DIRECTORY");
    m_checkRecursive.setObjectName("IDC_RECURSIVE");
    m_checkPreserveDeleted.setObjectName("IDC_PRESERVE_DELETED");
    m_checkTrim.setObjectName("IDC_TRIM");
    m_checkLeaveOpen.setObjectName("IDC_LEAVE_OPEN");
    m_buttonConvert.setObjectName("IDC_CONVERT");
    m_buttonClose.setObjectName("IDCLOSE");
    m_status.setObjectName("STATUS");

    // The button ids are the direction constants, so idClicked hands OnDirection a value that
    // TakeValues and CheckFileExtension understand.
    m_direction.addButton(&m_radioDbfToXml, kDirectionDbfToXml);
    m_direction.addButton(&m_radioXmlToDbf, kDirectionXmlToDbf);
    m_comboFile.setEditable(true);
    // The history changes only through Convert, not by pressing Enter in the field.
    m_comboFile.setInsertPolicy(QComboBox::NoInsert);
    // The combo box's width hint ignores its entries, so a long history entry does not widen the
    // dialog.
    m_comboFile.setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    m_labelFile.setBuddy(&m_comboFile);
    m_buttonConvert.setDefault(true);
    m_buttons.addButton(&m_buttonConvert, QDialogButtonBox::ActionRole);
    m_buttons.addButton(&m_buttonClose, QDialogButtonBox::ActionRole);
    m_buttons.setCenterButtons(true);
    m_status.setWordWrap(true);
    m_status.setTextInteractionFlags(Qt::TextSelectableByMouse);

    // Columns: label, the two direction buttons, the rest of the field, File..., Directory...
    m_layout.addWidget(&m_radioDbfToXml, 0, 1);
    m_layout.addWidget(&m_radioXmlToDbf, 0, 2);
    m_layout.addWidget(&m_labelFile, 1, 0);
    m_layout.addWidget(&m_comboFile, 1, 1, 1, 3);
    m_layout.addWidget(&m_buttonFile, 1, 4);
    m_layout.addWidget(&m_buttonDirectory, 1, 5);
    m_layout.addWidget(&m_checkRecursive, 2, 1, 1, 3);
    m_layout.addWidget(&m_checkPreserveDeleted, 3, 1, 1, 3);
    m_layout.addWidget(&m_checkTrim, 4, 1, 1, 3);
    m_layout.addWidget(&m_checkLeaveOpen, 5, 1, 1, 3);
    m_layout.addWidget(&m_buttons, 6, 0, 1, 6);
    m_layout.addWidget(&m_status, 7, 0, 1, 6);
    m_layout.setColumnStretch(3, 1);
    // Row 1 gets one and a half button heights, more room for the file field.
    m_layout.setRowMinimumHeight(1, m_buttonFile.sizeHint().height() * 3 / 2);

    const QFontMetrics metrics(font());
    // 460 dialog units wide: with an average character width of 8 pixels, 460 * 8 / 4 = 920
    // pixels; the height is the layout's own.
    resize(kWidthDlu * metrics.averageCharWidth() / 4, sizeHint().height());
}

void CTabulonGuiDlg::Connect() {
    connect(&m_direction, &QButtonGroup::idClicked, this, &CTabulonGuiDlg::OnDirection);
    connect(&m_buttonFile, &QPushButton::clicked, this, &CTabulonGuiDlg::OnFile);
    connect(&m_buttonDirectory, &QPushButton::clicked, this, &CTabulonGuiDlg::OnDirectory);
    connect(&m_buttonConvert, &QPushButton::clicked, this, &CTabulonGuiDlg::OnConvert);
    // Close rejects, which ends exec() in InitInstance.
    connect(&m_buttonClose, &QPushButton::clicked, this, &CTabulonGuiDlg::reject);
}

void CTabulonGuiDlg::TakeValues() {
    m_values.m_strFile = m_comboFile.currentText().toStdString();
    // Any state but XML to DBF checked reads as DBF to XML.
    m_values.m_nDirection = m_radioXmlToDbf.isChecked() ? kDirectionXmlToDbf : kDirectionDbfToXml;
    m_values.m_bRecursive = m_checkRecursive.isChecked();
    m_values.m_bPreserveDeleted = m_checkPreserveDeleted.isChecked();
    m_values.m_bTrim = m_checkTrim.isChecked();
    m_values.m_bLeaveOpen = m_checkLeaveOpen.isChecked();
}

void CTabulonGuiDlg::ShowValues() {
    m_comboFile.setEditText(ToQ(m_values.m_strFile));
    (m_values.m_nDirection == kDirectionXmlToDbf ? m_radioXmlToDbf : m_radioDbfToXml)
        .setChecked(true);
    m_checkRecursive.setChecked(m_values.m_bRecursive);
    m_checkPreserveDeleted.setChecked(m_values.m_bPreserveDeleted);
    m_checkTrim.setChecked(m_values.m_bTrim);
    m_checkLeaveOpen.setChecked(m_values.m_bLeaveOpen);
}

void CTabulonGuiDlg::ShowHistory() {
    const QString strText = m_comboFile.currentText();
    // clear() and the first addItem replace the edit text, so the text is saved first and put back
    // after.
    m_comboFile.clear();
    // Empty entries become empty items too.
    for (const std::string& entry : m_history.Entries()) m_comboFile.addItem(ToQ(entry));
    m_comboFile.setEditText(strText);
}

void CTabulonGuiDlg::OnDirection(int nDirection) {
    // Reading the widgets first keeps what was typed since the last handler; the clicked id then
    // overrides the direction.
    TakeValues();
    m_values.m_nDirection = nDirection;
    m_values.m_strFile = ApplyDirection(m_values.m_strFile, nDirection);
    ShowValues();
}

void CTabulonGuiDlg::OnFile() {
    TakeValues();
    const FileDialogFilters filters = FileFiltersFor(m_values.m_nDirection);
    QStringList list;
    for (const std::string& filter : filters.filters) list << ToQ(filter);
    QString strSelected = ToQ(filters.strSelected);
    // The dialog opens at the file text with the direction's filter selected; the filters are
    // joined by ";;", the separator Qt's file dialog expects.
    const QString strChosen =
        QFileDialog::getOpenFileName(this, LoadGuiString(IDS_SELECT_DBF_FILE),
                                     ToQ(m_values.m_strFile), list.join(";;"), &strSelected);
    // Cancel gives an empty name; the widgets then stay as they were.
    if (strChosen.isEmpty()) return;
    m_values.m_strFile = strChosen.toStdString();
    ShowValues();
}

void CTabulonGuiDlg::OnDirectory() {
    TakeValues();
    const QString strChosen = QFileDialog::getExistingDirectory(
        this, LoadGuiString(IDS_SELECT_DIRECTORY), ToQ(DirectoryDialogStart(m_values.m_strFile)));
    if (strChosen.isEmpty()) return;
    m_values.m_strFile = PatternInDirectory(strChosen.toStdString(), m_values.m_nDirection);
    ShowValues();
}

void CTabulonGuiDlg::ShowStatus(const QString& strText) {
    m_status.setText(strText);
    // A longer status grows the dialog downwards instead of squeezing the controls.
    m_layout.activate();
    const int nNeeded = m_layout.hasHeightForWidth() ? m_layout.totalHeightForWidth(width())
                                                     : m_layout.totalSizeHint().height();
    // The dialog only grows here, it never shrinks.
    if (nNeeded > height()) resize(width(), nNeeded);
}

void CTabulonGuiDlg::Refuse(int nMessageId) {
    QMessageBox::warning(this, kCaption, LoadGuiString(nMessageId));
}

void CTabulonGuiDlg::OnConvert() {
    TakeValues();
    // A refused file text stops before anything is started or added to the history.
    if (const int nMessage = CheckFileExtension(m_values); nMessage != 0) {
        Refuse(nMessage);
        return;
    }

    TabulonStart start = PlanTabulonStart(m_strTabulon, m_values, FindTerminal());
    const StartResult result = StartTabulon(start);
    // m_pidLast is overwritten on every Convert, also when no process started.
    m_pidLast = result.pid;
    if (result.pid) {
        QString strStatus = "Started: " + ToQ(CommandLineText(start));
        if (!start.strLogFile.empty()) strStatus += "\nOutput: " + ToQ(start.strLogFile);
        ShowStatus(strStatus);
    } else {
        // Tabulon's own window would have shown nothing; say here that it did not run.
        ShowStatus("Not started: " + ToQ(result.strError));
        QMessageBox::critical(this, kCaption, m_status.text());
    }

    // The file text enters the history whether or not Tabulon started.
    m_history.Insert(m_values.m_strFile);
    // A failed store is appended to the status instead of shown in a box.
    if (!SaveHistory(m_history)) ShowStatus(m_status.text() + "\nThe history could not be stored.");
    // ShowHistory keeps the edit text; ShowValues then writes all values back.
    ShowHistory();
    ShowValues();
}
