/*
 * Gives the application the same organization and program names the history settings use, then
 * runs the dialog modally with Tabulon's path.
 */
#include "TabulonGuiApp.h"

#include <string>

#include "HistorySettings.h"
#include "TabulonGuiDlg.h"
#include "kr/KrAppPath.h"

CTabulonGuiApp::CTabulonGuiApp(int& argc, char** argv) : QApplication(argc, argv) {
    setOrganizationName(kSettingsKey);
    setApplicationName(kSettingsProgram);
}

int CTabulonGuiApp::InitInstance() {
    // Tabulon is installed beside TabulonGui.
    char szDir[KR_MAX_PATH];
    CTabulonGuiDlg dlg(std::string(KrGetAppDir(szDir)) + "Tabulon");
    dlg.exec();
    return 0;
}
