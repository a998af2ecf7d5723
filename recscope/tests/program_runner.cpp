/*
 * Spawns a program with standard output and error redirected to fresh temporary files and standard
 * input from /dev/null, waits for it, and returns both files' contents with the exit code.
 * exitCode stays -1 when the temporary files cannot be made, the spawn or the wait fails, or the
 * child does not exit normally.
 */
#include "program_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

extern char** environ;

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args) {
    char achOut[] = "/tmp/recscope_out_XXXXXX";
    char achErr[] = "/tmp/recscope_err_XXXXXX";
    int fdOut = mkstemp(achOut);
    int fdErr = mkstemp(achErr);
    ProgramResult result;
    if (fdOut < 0 || fdErr < 0) return result;

    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> env;
    for (char** pp = environ; *pp != nullptr; ++pp) {
        // Entries starting with NEXA_DEBUG_FILE= are left out of the child's environment; 16 is
        // the length of that prefix.
        if (std::strncmp(*pp, "NEXA_DEBUG_FILE=", 16) != 0) env.push_back(*pp);
    }
    env.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads an empty standard input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, fdOut, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fdErr, STDERR_FILENO);
    pid_t pid;
    int nStatus = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), env.data()) == 0 &&
        waitpid(pid, &nStatus, 0) == pid && WIFEXITED(nStatus)) {
        result.exitCode = WEXITSTATUS(nStatus);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(fdOut);
    close(fdErr);
    // The files are read after the descriptors are closed and removed afterwards.
    result.out = ReadAll(achOut);
    result.err = ReadAll(achErr);
    unlink(achOut);
    unlink(achErr);
    return result;
}
