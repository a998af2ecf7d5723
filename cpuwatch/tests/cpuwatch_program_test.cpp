// The program itself: runs in a folder of its own and ends cleanly on SIGTERM.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "HelpAndVersion.h"
#include "TempDir.h"
#include "TestProcess.h"

namespace {

class CpuwatchProgram : public TempDirTest {
protected:
    // Starts Cpuwatch in the test folder, waits for its first log text, stops it with SIGTERM
    // and returns its exit code.
    int RunUntilLogged(const std::string& logBefore) {
        const std::string stdoutPath = (dir_ / "stdout.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, dir_.c_str());
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
        char program[] = CPUWATCH_EXE;
        char* argv[] = {program, nullptr};
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, program, &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return -1;
        for (int i = 0; i < 1000 && ReadWholeFile(dir_ / "Cpuwatch.log") == logBefore; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGTERM);
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
