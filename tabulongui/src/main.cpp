// TabulonGui: the dialog that builds Tabulon's command line and starts it.
#include "TabulonGuiApp.h"

int main(int argc, char** argv) {
    CTabulonGuiApp app(argc, argv);
    return app.InitInstance();
}
