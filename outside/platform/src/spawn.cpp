/*
 * Starts programs and shell scripts as child processes with posix_spawn and waits for them to end.
 * SpawnScript hands the script to /bin/sh through SpawnProcess, and each spawn builds a fresh
 * SpawnAttributes so that the child starts with an empty signal mask and default signal actions.
 * WaitProcess reaps the child with waitpid, either blocking or polling until a deadline, and turns
 * the wait status into an exit code. Each failure returns nothing, with errno set.
 */
#include "platform/spawn.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

extern char** environ;

namespace plat {
namespace {

// The polling step of a timed wait; the last sleep is cut short to the time that is left.
constexpr auto kWaitPollInterval = std::chrono::milliseconds(5);

// Owns the attributes: the child starts with no blocked signals and every signal at its default
// action, whatever this program ignores (SIGPIPE, for example).
class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&attr_);
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        // The actions of these two signals cannot be changed, so they are taken out of the default
        // set.
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setsigdefault(&attr_, &all);
        // Without these flags posix_spawn ignores the mask and the default set stored above.
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&attr_); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    const posix_spawnattr_t* Get() const { return &attr_; }

private:
    posix_spawnattr_t attr_;
};

// A normal exit gives its own code, and a death by signal gives 128 plus the signal number, as
// shells report it: SIGTERM (15) gives 143. A stopped or continued child gives nothing.
std::optional<int> ExitCodeOf(int nStatus) {
    if (WIFEXITED(nStatus)) return WEXITSTATUS(nStatus);
    if (WIFSIGNALED(nStatus)) return 128 + WTERMSIG(nStatus);
    return std::nullopt;
}

}  // namespace

std::optional<pid_t> SpawnProcess(const std::filesystem::path& program,
                                  const std::vector<std::string>& args) {
    std::string programText = program.string();
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    // argv points into programText and args, so both must live until posix_spawn returns; the
    // const_cast only fits the char* type that posix_spawn takes.
    argv.push_back(programText.data());
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);

    const SpawnAttributes attributes;
    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, so the number is copied into
    // errno for the caller.
    const int nError =
        posix_spawn(&pid, programText.c_str(), nullptr, attributes.Get(), argv.data(), environ);
    if (nError != 0) {
        errno = nError;
        return std::nullopt;
    }
    return pid;
}

std::optional<pid_t> SpawnScript(const std::filesystem::path& script,
                                 const std::vector<std::string>& args) {
    std::vector<std::string> shellArgs;
    shellArgs.reserve(args.size() + 1);
    // The script path becomes the first argument to the shell: script "run.sh" with args {"-x"}
    // gives the argv "/bin/sh run.sh -x".
    shellArgs.push_back(script.string());
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return SpawnProcess("/bin/sh", shellArgs);
}

std::optional<int> WaitProcess(pid_t pid, uint32_t ulTimeoutMs) {
    int nStatus = 0;
    if (ulTimeoutMs == kWaitForever) {
        for (;;) {
            if (waitpid(pid, &nStatus, 0) == pid) return ExitCodeOf(nStatus);
            // An interrupted wait is retried; any other error, such as ECHILD for a pid that is
            // not our child, leaves waitpid's errno in place.
            if (errno != EINTR) return std::nullopt;
        }
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ulTimeoutMs);
    for (;;) {
        const pid_t ended = waitpid(pid, &nStatus, WNOHANG);
        if (ended == pid) return ExitCodeOf(nStatus);
        // A result of 0 (the child is still running) and EINTR both fall through to the deadline
        // check.
        if (ended < 0 && errno != EINTR) return std::nullopt;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            errno = ETIMEDOUT;
            return std::nullopt;
        }
        // With a 12 ms timeout the loop sleeps 5, 5 and then about 2 ms before the final check.
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kWaitPollInterval, deadline - now));
    }
}

}  // namespace plat
