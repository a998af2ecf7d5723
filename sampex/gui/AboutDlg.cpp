/*
 * Builds a fixed-size about dialog with an icon and a version label side by side and an OK button
 * below.
 */
#include "AboutDlg.h"

#include "SampexIcon.h"

CAboutDlg::CAboutDlg(QWidget* pParent)
    : QDialog(pParent),
      m_layout(this),
      m_text(QStringLiteral("Sampex Version 5.0")),
      m_buttons(QDialogButtonBox::Ok) {
    setWindowTitle(QStringLiteral("About Sampex"));
    m_icon.setPixmap(SampexIcon().pixmap(32, 32));
    m_text.setObjectName(QStringLiteral("ABOUT_TEXT"));
    connect(&m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    m_layout.addWidget(&m_icon, 0, 0);
    m_layout.addWidget(&m_text, 0, 1);
    m_layout.addWidget(&m_buttons, 1, 0, 1, 2);
    m_layout.setColumnStretch(1, 1);
    // The size is fixed after all widgets are placed, so the hint covers them.
    setFixedSize(sizeHint());
}
