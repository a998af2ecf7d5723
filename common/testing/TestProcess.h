// Programs started by the programs' tests: standard output and error go to files, standard input
// may be a pipe the test writes keys into. Every process is ended and reaped by its owner.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Standard input read from a file, for a program that takes its data there.
struct InputFile {
    std::filesystem::path path;
};

class TestProcess {
public:
    // Starts program with args; without bInputPipe standard input is /dev/null. With a workDir
    // the program starts in that folder. outFile and errFile may be the same file.
    TestProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::filesystem::path& outFile, const std::filesystem::path& errFile,
                bool bInputPipe = false, const std::filesystem::path& workDir = {});
    // As above, with standard input read from input.path.
    TestProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                const std::filesystem::path& outFile, const std::filesystem::path& errFile,
                const InputFile& input, const std::filesystem::path& workDir = {});
    // Kills the process (SIGKILL) when it still runs, and reaps it.
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    // The process id while it runs (for what /proc tells about it), -1 after Finish reaped it.
    pid_t Pid() const { return pid_; }
    void WriteInput(std::string_view svBytes);
    void Signal(int nSignal);
    // The exit code (128 + signal when a signal ended it); nothing when it still runs after the
    // time (it keeps running until the destructor kills it, so Finish(0) only asks).
    std::optional<int> Finish(uint32_t ulTimeoutMs);

private:
    pid_t pid_ = -1;
    int inputFd_ = -1;
};

// Polls the condition every 50 ms; false when it did not hold within the time.
bool WaitUntil(const std::function<bool()>& condition, uint32_t ulTimeoutMs = 20000);

std::string ReadWholeFile(const std::filesystem::path& file);

// Starts a program with standard input from /dev/null and waits for its end; its exit code, -1
// when it did not end within the time (it is then killed).
int RunToEnd(const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::filesystem::path& outFile, const std::filesystem::path& errFile,
             uint32_t ulTimeoutMs);
// As above, with standard input read from input.path.
int RunToEnd(const std::filesystem::path& program, const std::vector<std::string>& args,
             const InputFile& input, const std::filesystem::path& outFile,
             const std::filesystem::path& errFile, uint32_t ulTimeoutMs);

struct ProgramRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Runs a program to its end as RunToEnd does and returns what it wrote; its output goes through
// files in dir, which must exist. With bMergeErr standard error goes into out, in order.
ProgramRun RunAndCapture(const std::filesystem::path& program, const std::vector<std::string>& args,
                         const std::filesystem::path& dir, uint32_t ulTimeoutMs = 60000,
                         bool bMergeErr = false, const std::filesystem::path& workDir = {});
