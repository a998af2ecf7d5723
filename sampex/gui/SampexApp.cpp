/*
 * Starts the dialog side of the program. RunSampexDialog refuses to start without a display, or
 * with leftover arguments, and returns 2 like a usage error. It then builds the application and
 * calls InitInstance. InitInstance lets only the first instance go on: that one allocates the
 * memory pool, shows the dialog modally and brings it forward whenever a later start sends
 * Activate.
 */
#include "SampexApp.h"

#include <cstdio>
#include <memory>

#include "SampexDlg.h"
#include "SampexPrompts.h"
#include "SampexSettings.h"
#include "kr/KrGranularity.h"

namespace {

constexpr size_t kPoolBytes = 64u << 20;

// Without a platform named and without a display Qt would abort; say why instead.
bool HasDisplay() {
    // Any one of the three variables being non-empty counts as having a display. Their values are
    // not checked.
    return !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") ||
           !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

}  // namespace

CSampexApp::CSampexApp(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(QStringLiteral("Sampex"));
}

int CSampexApp::InitInstance() {
    // A start that cannot claim the single instance ends with code 0.
    if (!m_singleInstance.Create()) return 0;
    KrGranularity::_AllocMem(kPoolBytes);
    CSampexDlg dlg(SampexProfilePath(), std::make_unique<WindowPrompts>(),
                   QStringLiteral(SAMPEX_README));
    connect(&m_singleInstance, &CSingleInstance::Activate, &dlg, &CSampexDlg::BringForward);
    // exec blocks until the dialog closes, so dlg and the connection live for the whole session.
    dlg.exec();
    return 0;
}

int RunSampexDialog(int argc, char** argv, const char* pszUsage) {
    if (!HasDisplay()) {
        std::fputs(
            "Sampex: no display to open the dialog on (DISPLAY is not set); "
            "the headless export is Sampex --export\n",
            stderr);
        return 2;
    }
    CSampexApp app(argc, argv);
    // Any argument beyond the program's name is refused here. Export arguments never reach this
    // point.
    if (QApplication::arguments().size() > 1) {
        std::fprintf(stderr, "Sampex: unknown argument: %s\n",
                     qPrintable(QApplication::arguments().at(1)));
        std::fputs(pszUsage, stderr);
        return 2;
    }
    return app.InitInstance();
}
