// TabulonGui: the dialog that builds Tabulon's command line and starts it.
#include "TabulonGuiApp.h"
#include "platform/suite_version.h"

namespace {

constexpr char kUsage[] =
    "usage: TabulonGui\n"
    "       TabulonGui --help | --version\n"
    "Opens the dialog that converts between a table and its document with Tabulon.\n";

}  // namespace

int main(int argc, char** argv) {
    if (const int nExit = plat::AnswerHelpOrVersion(argc, argv, "TabulonGui", kUsage); nExit >= 0) {
        return nExit;
    }
    CTabulonGuiApp app(argc, argv);
    return app.InitInstance();
}
