/*
 * Starts child programs with posix_spawn, taking standard input from /dev/null, a pipe or a file,
 * and writing standard output and error into files. Each constructor first puts the stdin action
 * into a SpawnActions and then calls Spawn, which adds the output redirections, the working folder
 * and argv. Finish reaps a child that ends in time, and the destructor kills and reaps one not yet
 * reaped. RunToEnd and RunAndCapture wrap one such process in a scope.
 */
#include "TestProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/clock.h"
#include "platform/spawn.h"

// Passed to posix_spawn so each child inherits this process's environment as it stands at spawn
// time.
extern char** environ;

namespace {

// Owns the file actions of one spawn.
class SpawnActions {
public:
    SpawnActions() { posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    posix_spawn_file_actions_t* Get() { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

// Starts program with standard input as actions already give it and output to the files; the
// process id, -1 when it could not start.
pid_t Spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
            const std::filesystem::path& outFile, const std::filesystem::path& errFile,
            const std::filesystem::path& workDir, SpawnActions& actions) {
    posix_spawn_file_actions_addopen(actions.Get(), STDOUT_FILENO, outFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // When both streams go to one file, stderr becomes a copy of the stdout descriptor. Two
    // separate O_TRUNC opens would keep separate offsets and overwrite each other's output.
    if (errFile == outFile) {
        posix_spawn_file_actions_adddup2(actions.Get(), STDOUT_FILENO, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(actions.Get(), STDERR_FILENO, errFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(actions.Get(), workDir.c_str());
    // argv[0] is the program path. pointers point into argv's strings and end with nullptr, so
    // argv must live until posix_spawn returns.
    std::vector<std::string> argv = {program.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& arg : argv) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    pid_t pid = -1;
    if (::posix_spawn(&pid, program.c_str(), actions.Get(), nullptr, pointers.data(), environ) !=
        0) {
        return -1;
    }
    return pid;
}

}  // namespace

TestProcess::TestProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& outFile, const std::filesystem::path& errFile,
                         bool bInputPipe, const std::filesystem::path& workDir) {
    int pipeFds[2] = {-1, -1};
    // O_CLOEXEC keeps the pipe ends out of the child, but the copy that the dup2 action puts on
    // stdin does not carry the flag. If pipe2 fails, pid_ stays -1 and nothing starts.
    if (bInputPipe && ::pipe2(pipeFds, O_CLOEXEC) != 0) return;
    SpawnActions actions;
    if (bInputPipe) {
        posix_spawn_file_actions_adddup2(actions.Get(), pipeFds[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    pid_ = Spawn(program, args, outFile, errFile, workDir, actions);
    // The parent drops the read end, so the child sees end of input once the destructor closes
    // inputFd_. The write end is kept even when the spawn failed.
    if (bInputPipe) {
        ::close(pipeFds[0]);
        inputFd_ = pipeFds[1];
    }
}

TestProcess::TestProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& outFile, const std::filesystem::path& errFile,
                         const InputFile& input, const std::filesystem::path& workDir) {
    SpawnActions actions;
    posix_spawn_file_actions_addopen(actions.Get(), STDIN_FILENO, input.path.c_str(), O_RDONLY, 0);
    pid_ = Spawn(program, args, outFile, errFile, workDir, actions);
}

TestProcess::~TestProcess() {
    if (inputFd_ >= 0) ::close(inputFd_);
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // Reaping keeps the killed child from staying a zombie.
        plat::WaitProcess(pid_, plat::kWaitForever);
    }
}

void TestProcess::WriteInput(std::string_view svBytes) {
    if (inputFd_ >= 0) {
        [[maybe_unused]] const ssize_t n = ::write(inputFd_, svBytes.data(), svBytes.size());
    }
}

void TestProcess::Signal(int nSignal) {
    if (pid_ > 0) ::kill(pid_, nSignal);
}

std::optional<int> TestProcess::Finish(uint32_t ulTimeoutMs) {
    if (pid_ <= 0) return std::nullopt;
    const std::optional<int> code = plat::WaitProcess(pid_, ulTimeoutMs);
    // pid_ is cleared only after a reap. A timed-out Finish can therefore be called again, and the
    // destructor still kills the child.
    if (code) pid_ = -1;
    return code;
}

bool WaitUntil(const std::function<bool()>& condition, uint32_t ulTimeoutMs) {
    const uint32_t ulStart = plat::GetTickCount();
    // The condition is tried before the clock is read, so it runs at least once even with a
    // timeout of 0.
    while (!condition()) {
        if (plat::GetTickCount() - ulStart >= ulTimeoutMs) return false;
        plat::SleepMs(50);
    }
    return true;
}

std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int RunToEnd(const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::filesystem::path& outFile, const std::filesystem::path& errFile,
             uint32_t ulTimeoutMs) {
    TestProcess process(program, args, outFile, errFile);
    // A child still running after the timeout gives -1 and is killed by the destructor at the end
    // of this scope.
    return process.Finish(ulTimeoutMs).value_or(-1);
}

int RunToEnd(const std::filesystem::path& program, const std::vector<std::string>& args,
             const InputFile& input, const std::filesystem::path& outFile,
             const std::filesystem::path& errFile, uint32_t ulTimeoutMs) {
    TestProcess process(program, args, outFile, errFile, input);
    return process.Finish(ulTimeoutMs).value_or(-1);
}

ProgramRun RunAndCapture(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& dir, uint32_t ulTimeoutMs, bool bMergeErr,
                         const std::filesystem::path& workDir) {
    const std::filesystem::path outFile = dir / "run.out";
    const std::filesystem::path errFile = bMergeErr ? outFile : dir / "run.err";
    ProgramRun run;
    {
        TestProcess process(program, args, outFile, errFile, false, workDir);
        run.exitCode = process.Finish(ulTimeoutMs).value_or(-1);
    }
    run.out = ReadWholeFile(outFile);
    if (!bMergeErr) run.err = ReadWholeFile(errFile);
    return run;
}
