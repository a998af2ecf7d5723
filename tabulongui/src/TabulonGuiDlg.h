// The converter's dialog: direction, file text with its history, options, Convert and Close.
// What the dialog decides lives in the plain classes beside it; the widgets only show it.
#pragma once

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <cstdint>
#include <optional>
#include <string>

#include "ConvertHistory.h"
#include "TabulonGuiValues.h"

class CTabulonGuiDlg : public QDialog {
    Q_OBJECT

public:
    // strTabulon: full path of the Tabulon program that Convert starts.
    explicit CTabulonGuiDlg(std::string strTabulon, QWidget* pParent = nullptr);

    // The process that the last Convert started, nothing before or when it failed.
    std::optional<int64_t> LastStartedPid() const { return m_pidLast; }
    QString StatusText() const { return m_status.text(); }

private:
    void LayOut();
    void Connect();
    // Read the controls into m_values, and m_values back into the controls.
    void TakeValues();
    void ShowValues();
    void ShowHistory();

    void OnDirection(int nDirection);
    void OnFile();
    void OnDirectory();
    void OnConvert();
    void Refuse(int nMessageId);
    void ShowStatus(const QString& strText);

    std::string m_strTabulon;
    CTabulonGuiValues m_values;
    ConvertHistory m_history;
    std::optional<int64_t> m_pidLast;

    // The layout comes first so that it is destroyed last: the controls leave it one by one as
    // they are destroyed before it.
    QGridLayout m_layout;
    QDialogButtonBox m_buttons;
    QButtonGroup m_direction;
    QRadioButton m_radioDbfToXml;
    QRadioButton m_radioXmlToDbf;
    QLabel m_labelFile;
    QComboBox m_comboFile;
    QPushButton m_buttonFile;
    QPushButton m_buttonDirectory;
    QCheckBox m_checkRecursive;
    QCheckBox m_checkPreserveDeleted;
    QCheckBox m_checkTrim;
    QCheckBox m_checkLeaveOpen;
    QPushButton m_buttonConvert;
    QPushButton m_buttonClose;
    QLabel m_status;
};
