/*
 * Starts a program with posix_spawn so that its standard output and error go to freshly truncated
 * files, and its standard input is the read end of a pipe whose write end the object keeps. The
 * constructor sets pid_ and inputFd_. WriteInput and Signal act on them only while they are valid.
 * Finish waits for the exit and clears pid_ once the exit is known. The destructor closes the pipe
 * and kills and reaps a child still counted as running. RunToEnd wraps one child with a 60 s wait,
 * and ReadWholeFile returns a file's bytes so the outputs can be checked.
 */
#include "ChildProgram.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/spawn.h"

extern char** environ;

ChildProgram::ChildProgram(const std::filesystem::path& program,
                           const std::vector<std::string>& args,
                           const std::filesystem::path& outFile,
                           const std::filesystem::path& errFile) {
    int pipeFds[2] = {-1, -1};
    // When the pipe cannot be made, both fields stay -1, so Started() is false and every other
    // member does nothing.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // O_CLOEXEC keeps both pipe ends out of the spawned program, except for the read end copied
    // onto its standard input, because dup2 clears the flag on the copy.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), &actions, nullptr, pointers.data(), environ) == 0) {
        pid_ = pid;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    // Only the write end stays with the parent, so the child sees the end of its input when the
    // destructor closes inputFd_.
    inputFd_ = pipeFds[1];
}

ChildProgram::~ChildProgram() {
    if (inputFd_ >= 0) ::close(inputFd_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        plat::WaitProcess(pid_, plat::kWaitForever);
    }
}

void ChildProgram::WriteInput(std::string_view svBytes) {
    if (inputFd_ >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(inputFd_, svBytes.data(), svBytes.size());
    }
}

void ChildProgram::Signal(int nSignal) {
    if (pid_ > 0) ::kill(pid_, nSignal);
}

std::optional<int> ChildProgram::Finish(uint32_t ulTimeoutMs) {
    if (pid_ <= 0) return std::nullopt;
    const std::optional<int> code = plat::WaitProcess(pid_, ulTimeoutMs);
    // Only a known exit clears pid_, so after a time-out the destructor still kills and reaps the
    // child.
    if (code) pid_ = -1;
    return code;
}

int RunToEnd(const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::filesystem::path& outFile, const std::filesystem::path& errFile) {
    ChildProgram child(program, args, outFile, errFile);
    return child.Finish(60000).value_or(-1);
}

std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
