// The program as a process: a second start brings the first instance forward and ends with 0;
// without a display the dialog is refused with a reason instead of Qt's abort.
#include <gtest/gtest.h>

#include <QTest>

#include "SingleInstance.h"
#include "TestFolder.h"
#include "TestProcess.h"

namespace {

constexpr int kTimeoutMs = 30000;

TEST(SampexInstanceTest, ASecondStartBringsTheFirstForwardAndEnds) {
    CSingleInstance first;
    ASSERT_TRUE(first.Create());
    int nActivations = 0;
    QObject::connect(&first, &CSingleInstance::Activate, [&nActivations] { ++nActivations; });

    const ProgramRun run = RunAndCapture(SAMPEX_EXE, {}, FreshFolder("second"), kTimeoutMs);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(QTest::qWaitFor([&nActivations] { return nActivations == 1; }, kTimeoutMs));
}

TEST(SampexInstanceTest, WithoutADisplayTheDialogIsRefusedWithAReason) {
    const ProgramRun run = RunAndCapture(
        "/bin/sh", {"-c", "unset QT_QPA_PLATFORM DISPLAY WAYLAND_DISPLAY; exec \"$0\"", SAMPEX_EXE},
        FreshFolder("no-display"), kTimeoutMs);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.err.substr(0, 41), "Sampex: no display to open the dialog on ");
}

}  // namespace
