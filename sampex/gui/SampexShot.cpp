// SampexShot: renders the dialog to a PNG without a display, optionally on a project.
// Usage: SampexShot <out.png> [<project.do> <pattern.pat> [<archive.dbf> <target.txt>]]
// With a project the dialog connects to it (its server, or the DO file itself when no server
// runs) and loads the pattern file as a user would through Load ...; the archive and target
// only fill their fields. The settings go to a temporary folder, never the user's profile.
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

#include "SampexDlg.h"
#include "ScriptedPrompts.h"
#include "kr/KrGranularity.h"
#include "platform/suite_version.h"

namespace {

constexpr size_t kPoolBytes = 64u << 20;
constexpr char kUsage[] =
    "usage: SampexShot <out.png> [<project.do> <pattern.pat> [<archive.dbf> <target.txt>]]\n";

void OpenProject(CSampexDlg& dlg, ScriptedPrompts& prompts, char** argv, int argc) {
    dlg.Control<QLineEdit>(IDC_DO_FILE)->setText(QString::fromLocal8Bit(argv[2]));
    dlg.Control<QPushButton>(IDC_CONNECT)->click();
    prompts.AnswerFiles({QString::fromLocal8Bit(argv[3])});
    dlg.Control<QPushButton>(IDC_PATTERN_LOAD)->click();
    if (argc == 6) {
        dlg.Control<QLineEdit>(IDC_SOURCE)->setText(QString::fromLocal8Bit(argv[4]));
        dlg.Control<QLineEdit>(IDC_TARGET)->setText(QString::fromLocal8Bit(argv[5]));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (const int nExit = plat::AnswerHelpOrVersion(argc, argv, "SampexShot", kUsage); nExit >= 0) {
        return nExit;
    }
    if (argc != 2 && argc != 4 && argc != 6) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    KrGranularity::_AllocMem(kPoolBytes);
    const QTemporaryDir settingsDir;
    auto pPrompts = std::make_unique<ScriptedPrompts>();
    ScriptedPrompts& prompts = *pPrompts;
    CSampexDlg dlg(std::filesystem::path(settingsDir.path().toStdString()) / "Sampex.ini",
                   std::move(pPrompts), QString());
    dlg.show();
    if (argc >= 4) OpenProject(dlg, prompts, argv, argc);
    for (const ShownBox& box : prompts.Boxes()) {
        std::fprintf(stderr, "SampexShot: %s\n", qPrintable(box.strText));
    }
    std::printf("%s objects, %s in the pattern\n",
                qPrintable(dlg.Control<QLineEdit>(IDC_OBJECT_QUANTITY)->text()),
                qPrintable(dlg.Control<QLineEdit>(IDC_PATTERN_QUANTITY)->text()));
    if (!dlg.grab().save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "SampexShot: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
