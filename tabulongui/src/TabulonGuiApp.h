// The application: names the settings, shows the dialog modally, ends when it closes.
#pragma once

#include <QApplication>

class CTabulonGuiApp : public QApplication {
    Q_OBJECT

public:
    CTabulonGuiApp(int& argc, char** argv);

    // Runs the dialog; the exit code of the program.
    int InitInstance();
};
