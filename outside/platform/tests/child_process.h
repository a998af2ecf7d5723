// Runs a piece of a test in a fork()ed child that reports integers back through a pipe.
#pragma once

#include <sys/types.h>

#include <functional>
#include <optional>
#include <vector>

namespace plat_test {

class Child {
public:
    // Forks; the child makes nStdinFd its standard input (when >= 0), runs body with a report
    // function and leaves with exit(0) (so atexit handlers run).
    Child(int nStdinFd, const std::function<void(const std::function<void(int)>&)>& body);
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return pid_; }
    // The next value the child reported, or nothing when none came within nTimeoutMs.
    std::optional<int> Next(int nTimeoutMs = 5000);
    // Waits for the child (killing it after 20 s); the raw wait status.
    int Wait();

private:
    pid_t pid_ = -1;
    int fdReport_ = -1;
    bool bReaped_ = false;
};

}  // namespace plat_test
