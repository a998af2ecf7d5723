// The about box: the program's icon, its name and version, OK.
#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>

class CAboutDlg : public QDialog {
    Q_OBJECT

public:
    explicit CAboutDlg(QWidget* pParent = nullptr);

private:
    // The layout comes first so that it is destroyed last.
    QGridLayout m_layout;
    QLabel m_icon;
    QLabel m_text;
    QDialogButtonBox m_buttons;
};
