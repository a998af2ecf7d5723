/*
 * Forks a test child that reports integers to the parent through a pipe; the parent reads them
 * with a timeout and reaps the child, killing it if it is still running on destruction or after
 * about 20 s of waiting.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace plat_test {

Child::Child(int nStdinFd, const std::function<void(const std::function<void(int)>&)>& body) {
    int fds[2];
    // Close-on-exec keeps the pipe ends out of any program the child goes on to run.
    if (pipe2(fds, O_CLOEXEC) != 0) std::abort();
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        if (nStdinFd >= 0) dup2(nStdinFd, STDIN_FILENO);
        const int fdOut = fds[1];
        body([fdOut](int nValue) {
            // Each value is sent as the raw bytes of one int; a short write ends the child with
            // code 99.
            if (write(fdOut, &nValue, sizeof nValue) != sizeof nValue) _exit(99);
        });
        std::exit(0);
    }
    // The parent keeps only the read end, so a read sees end of input once the child is gone and
    // Next gives nothing.
    close(fds[1]);
    fdReport_ = fds[0];
}

Child::~Child() {
    if (!bReaped_ && pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
    if (fdReport_ >= 0) close(fdReport_);
}

std::optional<int> Child::Next(int nTimeoutMs) {
    pollfd pfd{fdReport_, POLLIN, 0};
    if (poll(&pfd, 1, nTimeoutMs) <= 0) return std::nullopt;
    int nValue = 0;
    if (read(fdReport_, &nValue, sizeof nValue) != sizeof nValue) return std::nullopt;
    return nValue;
}

int Child::Wait() {
    // A child that hangs is killed after a generous time so that the test fails instead.
    int nStatus = 0;
    // 2000 polls of 10 ms each give about 20 s.
    for (int i = 0; i < 2000; ++i) {
        const pid_t pid = waitpid(pid_, &nStatus, WNOHANG);
        // An error other than EINTR, such as ECHILD, also counts as reaped, so the destructor does
        // not wait again.
        if (pid == pid_ || (pid < 0 && errno != EINTR)) {
            bReaped_ = true;
            return nStatus;
        }
        usleep(10000);
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, &nStatus, 0);
    bReaped_ = true;
    return nStatus;
}

}  // namespace plat_test
