// Sampex's main dialog: source, project and target, the filters, the object and pattern lists,
// the sampling interval and Write. What it decides lives in SampexSelection (the lists and
// filters), CSampexSettings (the profile) and the export run; the widgets only show it.
#pragma once

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <filesystem>
#include <memory>
#include <string>

#include "ExportWorker.h"
#include "SampexControls.h"
#include "SampexPrompts.h"
#include "SampexSelection.h"
#include "SampexSettings.h"
#include "SelectionListBox.h"

class CSampexDlg : public QDialog {
    Q_OBJECT

public:
    // profile: the settings file; prompts: who answers the boxes and file dialogs (the real
    // windows unless a test answers them); strReadme: the help shown without KrHelp.
    CSampexDlg(std::filesystem::path profile, std::unique_ptr<SampexPrompts> pPrompts,
               QString strReadme, QWidget* pParent = nullptr);
    ~CSampexDlg() override;

    // The widget of a control, found by its number.
    template <class Widget>
    Widget* Control(SampexControl id) const {
        return findChild<Widget*>(ControlName(id));
    }
    SampexSelection& Selection() { return m_selection; }
    bool IsExportRunning() const { return m_worker.IsRunning(); }
    bool IsEnding() const { return m_bEnding; }
    // The about box, as the context menu's entry shows it.
    void ShowAbout();
    // Brings the window to the front (a second start asked for it).
    void BringForward();

public slots:
    // Escape is swallowed; the close box ends the dialog as End does.
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* pEvent) override;

private:
    // Widgets and layout (SampexDlgLayout.cpp).
    void LayOut();
    void NameControls();
    void PlaceControls();
    void ConnectControls();

    // Settings and the ending (SampexDlg.cpp).
    void LoadSettings();
    void SaveSettings();
    void OnEnd();
    void FinishEnd();
    void OnSelectSource();
    void OnSelectTarget();
    void OnSelectDoFile();
    void OnDoFileChanged();
    bool Ask(const QString& strCaption, const std::string& strText, PromptIcon icon,
             PromptButtons buttons);
    void ShowMessage(const std::optional<UserMessage>& message);

    // Lists and filters (SampexDlgLists.cpp).
    void OnConnect();
    void FillDropDowns();
    void TakeFilter();
    void RefreshObjectList();
    void TakeSelections();
    void ShowLists();
    void OnToPattern();
    void OnToObjects(bool bAll);
    void OnPatternDragged(int nFrom, int nTo);
    void OnSavePattern();
    void OnAddPattern(bool bLoad);

    // The export (SampexDlgExport.cpp).
    void OnWrite();
    void OnExportFinished(ExportEnd end);
    void ShowProgress(ExportPhase phase, long lDone, long lTotal);
    DialogExportUi::Display ExportDisplay();

    std::filesystem::path m_profile;
    std::unique_ptr<SampexPrompts> m_pPrompts;
    QString m_strReadme;
    SampexSelection m_selection;
    std::string m_strLastPath;  // PATTERN_PATH: where the pattern files were last
    bool m_bEnding = false;
    bool m_bEndAfterRun = false;

    // The layout comes first so that it is destroyed last: the controls leave it one by one as
    // they are destroyed before it.
    // A group box comes before its layout, which it would otherwise delete a second time.
    QGridLayout m_layout;
    QGroupBox m_groupFilters;
    QGroupBox m_groupSelected;
    QGroupBox m_groupPattern;
    QGridLayout m_filesLayout;
    QGridLayout m_filtersLayout;
    QGridLayout m_selectedLayout;
    QGridLayout m_patternLayout;
    QGridLayout m_listsLayout;
    QGridLayout m_bottomLayout;

    QLabel m_labelSource;
    QLineEdit m_editSource;
    QPushButton m_buttonSource;
    QLabel m_labelDoFile;
    QLineEdit m_editDoFile;
    QPushButton m_buttonDoFile;
    QPushButton m_buttonConnect;

    QCheckBox m_checkWildCard;
    QLineEdit m_editWildCard;
    QLabel m_labelTechGroup;
    QComboBox m_comboTechGroup;
    QLabel m_labelStation;
    QComboBox m_comboStation;
    QLabel m_labelSection;
    QComboBox m_comboSection;
    QCheckBox m_checkRecorded;
    QCheckBox m_checkMP;
    QCheckBox m_checkPO;
    QCheckBox m_checkPV;
    QCheckBox m_checkSO;

    QCheckBox m_checkStopRecords;
    QPushButton m_buttonUndefStatus;

    QPushButton m_buttonClear;
    QPushButton m_buttonSave;
    QPushButton m_buttonLoad;
    QPushButton m_buttonAdd;

    QLabel m_labelObjects;
    CMyListBoxDbl m_listObjects;
    QLabel m_labelObjectQuantity;
    QLineEdit m_editObjectQuantity;
    QLabel m_labelPattern;
    QLabel m_labelDateTime;
    CMyListBox m_listPattern;
    QLabel m_labelPatternQuantity;
    QLineEdit m_editPatternQuantity;
    QPushButton m_buttonToPattern;
    QPushButton m_buttonToObjects;

    QLabel m_labelTarget;
    QLineEdit m_editTarget;
    QPushButton m_buttonTarget;
    QLabel m_labelSampling;
    QLineEdit m_editSampling;
    QPushButton m_buttonWrite;
    QProgressBar m_progress;
    QPushButton m_buttonCancel;
    QPushButton m_buttonSaveSettings;
    QPushButton m_buttonEnd;

    QAction m_actionAbout;
    QShortcut m_shortcutHelp;
    ExportWorker m_worker;
};
