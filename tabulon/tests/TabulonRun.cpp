#include "TabulonRun.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

TabulonRun RunTabulon(const std::vector<std::string>& vecArgs, const std::string& strDir) {
    TabulonRun run;
    int afd[2];
    if (pipe(afd) != 0) return run;
    std::vector<char*> vecArgv{const_cast<char*>(TABULON_PATH)};
    for (const std::string& strArg : vecArgs) vecArgv.push_back(const_cast<char*>(strArg.c_str()));
    vecArgv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, afd[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, afd[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, afd[0]);
    posix_spawn_file_actions_addchdir_np(&actions, strDir.c_str());
    pid_t pid = -1;
    bool bStarted =
        posix_spawn(&pid, TABULON_PATH, &actions, nullptr, vecArgv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    close(afd[1]);
    char achBuffer[4096];
    for (ssize_t n; (n = read(afd[0], achBuffer, sizeof achBuffer)) > 0;) {
        run.strOutput.append(achBuffer, static_cast<size_t>(n));
    }
    close(afd[0]);
    int nStatus = 0;
    if (bStarted && waitpid(pid, &nStatus, 0) == pid && WIFEXITED(nStatus)) {
        run.nExitCode = WEXITSTATUS(nStatus);
    }
    return run;
}
