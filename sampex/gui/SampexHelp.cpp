/*
 * Tries the KrHelp program from the executable path first, then opens the README at its
 * "the-dialog" fragment through the desktop's URL handler, and reports which of the two was shown
 * or that neither was.
 */
#include "SampexHelp.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

HelpShown ShowSampexHelp(const QString& strReadme) {
    const QString strHelp = QStandardPaths::findExecutable(QStringLiteral("KrHelp"));
    if (!strHelp.isEmpty() && QProcess::startDetached(strHelp, {})) return HelpShown::KrHelp;
    if (!QFileInfo::exists(strReadme)) return HelpShown::Nothing;
    QUrl url = QUrl::fromLocalFile(QFileInfo(strReadme).absoluteFilePath());
    url.setFragment(QStringLiteral("the-dialog"));
    return QDesktopServices::openUrl(url) ? HelpShown::Readme : HelpShown::Nothing;
}
