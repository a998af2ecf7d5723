// The program itself: runs in a folder of its own and ends cleanly on SIGTERM.
#include <signal.h>

#include "HelpAndVersion.h"
#include "TempDir.h"
#include "TestProcess.h"

namespace {

class CpuwatchProgram : public TempDirTest {
protected:
    // Starts Cpuwatch in the test folder, waits for its first log text, stops it with SIGTERM
    // and returns its exit code.
    int RunUntilLogged(const std::string& logBefore) {
        TestProcess process(CPUWATCH_EXE, {}, dir_ / "stdout.txt", dir_ / "stderr.txt", false,
                            dir_);
        if (!process.Started()) return -1;
        WaitUntil([&] { return ReadWholeFile(dir_ / "Cpuwatch.log") != logBefore; }, 10000);
        process.Signal(SIGTERM);
        return process.Finish(20000).value_or(-1);
    }
};

TEST_F(CpuwatchProgram, EndsCleanlyOnSigtermAndTheNextRunContinuesTheLog) {
    EXPECT_EQ(RunUntilLogged(""), 0);
    EXPECT_EQ(ReadWholeFile(dir_ / "Cpuwatch.log"), "===BOF===\r\n===EOF===\r\n");
    const std::string output = ReadWholeFile(dir_ / "stdout.txt");
    EXPECT_EQ(output.substr(0, 32), "TESSERA (R) Performance Monitor\n");

    EXPECT_EQ(RunUntilLogged("===BOF===\r\n===EOF===\r\n"), 0);
    EXPECT_EQ(ReadWholeFile(dir_ / "Cpuwatch.log"), "===BOF===\r\n===BOF===\r\n===EOF===\r\n");
}

TEST_F(CpuwatchProgram, HelpAndVersionAnswerWithoutStarting) {
    ExpectHelpAndVersion(CPUWATCH_EXE, "Cpuwatch", "usage: Cpuwatch\n", dir_);
}

}  // namespace
