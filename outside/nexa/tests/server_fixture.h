// Runs a private nexad in a temporary folder (its own socket folder and shared-memory name) and
// child processes that play drivers and applications against it. Every wait is bounded and every
// process started here is ended here.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "TempDir.h"
#include "TestProcess.h"

namespace nexa::test {

// In a child process: reports the failed condition and ends the child with 1.
#define CHILD_CHECK(condition)                                                          \
    do {                                                                                \
        if (!(condition)) {                                                             \
            std::fprintf(stderr, "%s:%d: child check failed: %s\n", __FILE__, __LINE__, \
                         #condition);                                                   \
            std::_Exit(1);                                                              \
        }                                                                               \
    } while (0)

// A forked child. Its body gets a function that tells the parent it is ready.
class Child {
public:
    explicit Child(std::function<int(const std::function<void()>& ready)> body);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // False when the child did not report ready within the time.
    bool WaitReady(int timeoutMs = 5000);
    // The child's exit code; -1 when it had to be killed after the time-out.
    int Finish(int timeoutMs = 10000);
    void Kill();
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    int readyFd_ = -1;
};

// A driver process that attaches with the stations (a list ending with 0), reports ready and then
// only waits to be killed.
std::unique_ptr<Child> IdleDriver(const char* name, std::vector<uint16_t> stations);

class ServerTest : public TempDirTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts nexad on the project file; false when it does not answer within 5 s.
    bool StartServer(const std::filesystem::path& project);
    // SIGTERM (or SIGKILL) and wait; the server's exit code (128 + signal when a signal ended
    // it), -1 when it had to be killed.
    int StopServer(int signal);
    std::filesystem::path WriteProject(const std::string& name, const std::string& text);

    std::filesystem::path project_;
    std::string memoryName_;
    std::unique_ptr<TestProcess> server_;
};

// A small plant: stations 1 and 2, a few objects, one data section.
extern const char kTestProject[];

// A plant whose listing does not fit in one frame: text objects 1 to `texts` with values of the
// longest length a DO file allows, and the float object 1000 of station 1.
std::string LargeTextProject(int texts);

// The resident memory of a process in KiB (VmRSS), 0 when it cannot be read.
long ResidentKiB(pid_t pid);

}  // namespace nexa::test
