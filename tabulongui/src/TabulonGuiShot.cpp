// TabulonGuiShot: renders the dialog to a PNG without a display, optionally after a conversion.
// Usage: TabulonGuiShot <out.png> [<file text>]
// With a file text the dialog converts it as a user would: the direction after its extension,
// "Preserve deleted records" checked, Convert clicked; the picture is taken once Tabulon (beside
// this program) has ended. The history goes to a temporary folder, never the user's settings.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "ProcessEnd.h"
#include "TabulonGuiDlg.h"
#include "kr/KrAppPath.h"
#include "platform/suite_version.h"

namespace {

constexpr uint32_t kConversionTimeoutMs = 60000;

bool Convert(CTabulonGuiDlg& dlg, const QString& strFile) {
    const bool bToDbf = strFile.endsWith(".dbf.xml", Qt::CaseInsensitive);
    dlg.findChild<QRadioButton*>(bToDbf ? "IDC_XML_TO_DBF" : "IDC_DBF_TO_XML")->click();
    dlg.findChild<QComboBox*>("IDC_FILE")->setEditText(strFile);
    dlg.findChild<QCheckBox*>("IDC_PRESERVE_DELETED")->setChecked(true);
    dlg.findChild<QPushButton*>("IDC_CONVERT")->click();
    const auto pid = dlg.LastStartedPid();
    if (!pid || !WaitForProcessEnd(*pid, kConversionTimeoutMs)) {
        std::fprintf(stderr, "TabulonGuiShot: %s\n", qPrintable(dlg.StatusText()));
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    constexpr char kUsage[] = "usage: TabulonGuiShot <out.png> [<file text>]\n";
    if (const int nExit = plat::AnswerHelpOrVersion(argc, argv, "TabulonGuiShot", kUsage);
        nExit >= 0) {
        return nExit;
    }
    if (argc < 2 || argc > 3) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir settingsDir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir.path());

    char szDir[KR_MAX_PATH];
    CTabulonGuiDlg dlg(std::string(KrGetAppDir(szDir)) + "Tabulon");
    dlg.show();
    if (argc == 3 && !Convert(dlg, QString::fromLocal8Bit(argv[2]))) return 1;
    std::printf("%s\n", qPrintable(dlg.StatusText()));
    if (!dlg.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "TabulonGuiShot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
