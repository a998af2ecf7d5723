// The application: one instance per user, the memory pool, then the dialog run modally; the
// program ends when it closes.
#pragma once

#include <QApplication>
#include <QString>

#include "SingleInstance.h"

class CSampexApp : public QApplication {
    Q_OBJECT

public:
    CSampexApp(int& argc, char** argv);

    // Runs the dialog; the program's exit code. A second start brings the first instance's
    // window forward and ends with 0.
    int InitInstance();

private:
    CSingleInstance m_singleInstance;
};

// Sampex without --export: the dialog. Qt's own options are taken from the command line; any
// other argument is a usage error (exit code 2, pszUsage on standard error).
int RunSampexDialog(int argc, char** argv, const char* pszUsage);
