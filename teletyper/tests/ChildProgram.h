// A program started by the program tests: standard output and error go to files, standard input
// is a pipe the test writes keys into. The owner ends and reaps it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class ChildProgram {
public:
    ChildProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                 const std::filesystem::path& outFile, const std::filesystem::path& errFile);
    // Kills the program (SIGKILL) when it still runs, and reaps it.
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Started() const { return pid_ > 0; }
    void WriteInput(std::string_view svBytes);
    void Signal(int nSignal);
    // The exit code (128 + signal when a signal ended it); nothing when it still runs after the
    // time.
    std::optional<int> Finish(uint32_t ulTimeoutMs);

private:
    pid_t pid_ = -1;
    int inputFd_ = -1;
};

// Runs a program to its end (at most 60 s); its exit code, -1 when it did not end.
int RunToEnd(const std::filesystem::path& program, const std::vector<std::string>& args,
             const std::filesystem::path& outFile, const std::filesystem::path& errFile);

std::string ReadWholeFile(const std::filesystem::path& file);
