// The dialog's widgets: names, tooltips and their places in the arrangement of the program's
// dialog template (632 x 367 dialog units), in Qt layouts so that the lists take any extra room.
#include <QFontDatabase>
#include <QFontMetrics>

#include "SampexDlg.h"
#include "SampexIcon.h"

namespace {

// The dialog's designed size in dialog units (a quarter of the average character width, an
// eighth of the character height).
constexpr int kWidthDlu = 632;
// Converted to pixels in LayOut from the font's metrics.
constexpr int kHeightDlu = 367;
// Widths in average characters; NameControls doubles them, so the quantity fields are at most 12
// characters wide and the sampling field at most 14.
constexpr int kQuantityChars = 6;
constexpr int kSamplingChars = 7;

// The object name is what Control<> and tests search for; a control without a tooltip keeps none.
void Name(QWidget& widget, SampexControl id) {
    widget.setObjectName(ControlName(id));
    if (const char* pszTooltip = ControlTooltip(id)) widget.setToolTip(pszTooltip);
}

}  // namespace

// Sets up the window, names the controls, then places them; the resize comes last so that sizeHint
// reflects the filled layouts.
void CSampexDlg::LayOut() {
    setWindowTitle(QStringLiteral("Sampex"));
    setWindowIcon(SampexIcon());
    setSizeGripEnabled(true);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    setWindowFlag(Qt::WindowMinimizeButtonHint, true);
    NameControls();
    PlaceControls();

    const QFontMetrics metrics(font());
    // Example: an average width of 7 px and a height of 16 px give 632*7/4 = 1106 by 367*16/8 =
    // 734 pixels, unless sizeHint is larger.
    resize(std::max(kWidthDlu * metrics.averageCharWidth() / 4, sizeHint().width()),
           std::max(kHeightDlu * metrics.height() / 8, sizeHint().height()));
}

// Besides the names and tooltips, this sets each control's starting state.
void CSampexDlg::NameControls() {
    Name(m_editSource, IDC_SOURCE);
    Name(m_buttonSource, IDC_SOURCE_SELECT);
    Name(m_editDoFile, IDC_DO_FILE);
    Name(m_buttonDoFile, IDC_DO_SELECT);
    Name(m_buttonConnect, IDC_CONNECT);
    Name(m_checkWildCard, IDC_FILTER_WILDCARD);
    Name(m_editWildCard, IDC_WILDCARD);
    Name(m_comboTechGroup, IDC_TECH_GROUP);
    Name(m_comboStation, IDC_STATION);
    Name(m_comboSection, IDC_SECTION);
    Name(m_checkRecorded, IDC_RECORDED);
    Name(m_checkMP, IDC_BROWSE_MP);
    Name(m_checkPO, IDC_BROWSE_PO);
    Name(m_checkPV, IDC_BROWSE_PV);
    Name(m_checkSO, IDC_BROWSE_SO);
    Name(m_checkStopRecords, IDC_STOP_RECORDS);
    Name(m_buttonUndefStatus, IDC_UNDEF_STATUS);
    Name(m_buttonClear, IDC_PATTERN_CLEAR);
    Name(m_buttonSave, IDC_PATTERN_SAVE);
    Name(m_buttonLoad, IDC_PATTERN_LOAD);
    Name(m_buttonAdd, IDC_PATTERN_ADD);
    Name(m_listObjects, IDC_OBJECT_LIST);
    Name(m_editObjectQuantity, IDC_OBJECT_QUANTITY);
    Name(m_listPattern, IDC_PATTERN_LIST);
    Name(m_editPatternQuantity, IDC_PATTERN_QUANTITY);
    Name(m_buttonToPattern, IDC_TO_PATTERN);
    Name(m_buttonToObjects, IDC_TO_OBJECTS);
    Name(m_editTarget, IDC_TARGET);
    Name(m_buttonTarget, IDC_TARGET_SELECT);
    Name(m_editSampling, IDC_SAMPLING);
    Name(m_buttonWrite, IDC_WRITE);
    Name(m_buttonEnd, IDC_END);
    Name(m_buttonSaveSettings, IDC_SAVE_SETTINGS);
    // Cancel and the progress bar have no control number, so they get fixed names and a tooltip
    // directly.
    m_buttonCancel.setObjectName(QStringLiteral("CANCEL_EXPORT"));
    m_buttonCancel.setToolTip(QStringLiteral("Stop the running export"));
    m_progress.setObjectName(QStringLiteral("EXPORT_PROGRESS"));

    // Connect stays disabled until OnDoFileChanged accepts a DO path.
    m_buttonConnect.setEnabled(false);
    // Status Undefined and Save settings are checkable push buttons; their state is read with
    // isChecked.
    m_buttonUndefStatus.setCheckable(true);
    m_buttonSaveSettings.setCheckable(true);
    // As the default button, the arrow to the pattern list takes Enter.
    m_buttonToPattern.setDefault(true);
    // Editable with NoInsert: typed text is not added as an item, and the saved choices are
    // restored as edit text.
    for (QComboBox* pCombo : {&m_comboTechGroup, &m_comboStation, &m_comboSection}) {
        pCombo->setEditable(true);
        pCombo->setInsertPolicy(QComboBox::NoInsert);
        pCombo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        pCombo->setMinimumContentsLength(12);
    }
    for (QLineEdit* pQuantity : {&m_editObjectQuantity, &m_editPatternQuantity}) {
        pQuantity->setReadOnly(true);
        pQuantity->setMaximumWidth(kQuantityChars * QFontMetrics(font()).averageCharWidth() * 2);
    }
    m_editSampling.setMaximumWidth(kSamplingChars * QFontMetrics(font()).averageCharWidth() * 2);
    m_labelDateTime.setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // This idle state matches what OnExportFinished leaves after a run that wrote nothing: Cancel
    // off, range 0..1, value 0, no text.
    m_buttonCancel.setEnabled(false);
    m_progress.setTextVisible(true);
    m_progress.setFormat(QString());
    m_progress.setRange(0, 1);
    m_progress.setValue(0);
}

// Fills the grids, hands the group boxes their layouts and nests everything in m_layout.
void CSampexDlg::PlaceControls() {
    m_filesLayout.addWidget(&m_labelSource, 0, 0);
    m_filesLayout.addWidget(&m_editSource, 0, 1);
    m_filesLayout.addWidget(&m_buttonSource, 0, 2);
    m_filesLayout.addWidget(&m_labelDoFile, 1, 0);
    m_filesLayout.addWidget(&m_editDoFile, 1, 1);
    m_filesLayout.addWidget(&m_buttonDoFile, 1, 2);
    m_filesLayout.addWidget(&m_buttonConnect, 1, 3);
    // Only the edit column stretches, so the labels and buttons keep their width.
    m_filesLayout.setColumnStretch(1, 1);

    m_filtersLayout.addWidget(&m_checkWildCard, 0, 0);
    m_filtersLayout.addWidget(&m_editWildCard, 0, 1, 1, 5);
    m_filtersLayout.addWidget(&m_labelTechGroup, 1, 0);
    m_filtersLayout.addWidget(&m_comboTechGroup, 1, 1);
    m_filtersLayout.addWidget(&m_labelStation, 1, 2);
    m_filtersLayout.addWidget(&m_comboStation, 1, 3);
    m_filtersLayout.addWidget(&m_labelSection, 1, 4);
    m_filtersLayout.addWidget(&m_comboSection, 1, 5);
    m_filtersLayout.addWidget(&m_checkRecorded, 2, 0);
    m_filtersLayout.addWidget(&m_checkMP, 2, 1);
    m_filtersLayout.addWidget(&m_checkPO, 2, 2);
    m_filtersLayout.addWidget(&m_checkPV, 2, 3);
    m_filtersLayout.addWidget(&m_checkSO, 2, 4);
    // The edit and combo columns share the extra width; the label columns do not stretch.
    for (int nColumn : {1, 3, 5}) m_filtersLayout.setColumnStretch(nColumn, 1);
    m_groupFilters.setLayout(&m_filtersLayout);

    m_selectedLayout.addWidget(&m_checkStopRecords, 0, 0);
    m_selectedLayout.addWidget(&m_buttonUndefStatus, 1, 0);
    // A stretching empty row keeps the controls at the top of the group box.
    m_selectedLayout.setRowStretch(2, 1);
    m_groupSelected.setLayout(&m_selectedLayout);

    m_patternLayout.addWidget(&m_buttonClear, 0, 0);
    m_patternLayout.addWidget(&m_buttonSave, 0, 1);
    m_patternLayout.addWidget(&m_buttonLoad, 1, 0);
    m_patternLayout.addWidget(&m_buttonAdd, 1, 1);
    m_patternLayout.setRowStretch(2, 1);
    m_groupPattern.setLayout(&m_patternLayout);

    // Objects in columns 0 to 2, the arrows in 3, the pattern in 4 to 6; the lists span the
    // rows 2 to 5, the arrows sit in the middle two.
    m_listsLayout.addWidget(&m_labelObjects, 0, 0, 1, 3);
    m_listsLayout.addWidget(&m_labelPattern, 0, 4, 1, 3);
    m_listsLayout.addWidget(&m_labelDateTime, 1, 4, 1, 3);
    m_listsLayout.addWidget(&m_listObjects, 2, 0, 4, 3);
    m_listsLayout.addWidget(&m_buttonToPattern, 3, 3);
    m_listsLayout.addWidget(&m_buttonToObjects, 4, 3);
    m_listsLayout.addWidget(&m_listPattern, 2, 4, 4, 3);
    m_listsLayout.addWidget(&m_labelObjectQuantity, 6, 0);
    m_listsLayout.addWidget(&m_editObjectQuantity, 6, 1);
    m_listsLayout.addWidget(&m_labelPatternQuantity, 6, 4);
    m_listsLayout.addWidget(&m_editPatternQuantity, 6, 5);
    // Rows 2 and 5 take the extra height, which keeps the two arrows in rows 3 and 4 centred
    // between the lists.
    m_listsLayout.setRowStretch(2, 1);
    m_listsLayout.setRowStretch(5, 1);
    // Columns 2 and 6 take the extra width, so the lists grow and the arrow column stays narrow.
    m_listsLayout.setColumnStretch(2, 1);
    m_listsLayout.setColumnStretch(6, 1);

    m_bottomLayout.addWidget(&m_labelTarget, 0, 0);
    m_bottomLayout.addWidget(&m_editTarget, 0, 1, 1, 2);
    m_bottomLayout.addWidget(&m_buttonTarget, 0, 3);
    m_bottomLayout.addWidget(&m_labelSampling, 0, 4);
    m_bottomLayout.addWidget(&m_editSampling, 0, 5);
    m_bottomLayout.addWidget(&m_buttonWrite, 0, 6);
    m_bottomLayout.addWidget(&m_progress, 1, 0, 1, 3);
    m_bottomLayout.addWidget(&m_buttonCancel, 1, 3);
    m_bottomLayout.addWidget(&m_buttonSaveSettings, 1, 4, 1, 2);
    m_bottomLayout.addWidget(&m_buttonEnd, 1, 6);
    m_bottomLayout.setColumnStretch(2, 1);

    m_layout.addLayout(&m_filesLayout, 0, 0, 1, 3);
    m_layout.addWidget(&m_groupFilters, 1, 0);
    m_layout.addWidget(&m_groupSelected, 1, 1);
    m_layout.addWidget(&m_groupPattern, 1, 2);
    m_layout.addLayout(&m_listsLayout, 2, 0, 1, 3);
    m_layout.addLayout(&m_bottomLayout, 3, 0, 1, 3);
    // The first column and the lists' row take the extra room, so the lists grow when the window
    // is enlarged.
    m_layout.setColumnStretch(0, 1);
    m_layout.setRowStretch(2, 1);
}
