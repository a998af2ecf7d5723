// main of the test programs: the private environment, then the application object (widgets on
// the offscreen platform for the dialog's tests), then the tests.
#include <gtest/gtest.h>

#ifdef TABULONGUI_WIDGET_TESTS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include "TestEnvironment.h"

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    UsePrivateEnvironment();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
