#include "terminal_mode.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>

namespace plat {
namespace {

// Written before g_bActive is set, read by the signal handler only while it is set.
termios g_saved{};
pid_t g_pidOwner = 0;
volatile sig_atomic_t g_bActive = 0;
bool g_bRestoreArranged = false;

constexpr int kRestoringSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

void RestoreAndReraise(int nSignal) {
    const int nSavedErrno = errno;
    LeaveKeyMode();
    // SA_RESETHAND has put the default action back; it takes effect when the handler returns.
    raise(nSignal);
    errno = nSavedErrno;
}

void RestoreAtExit() { LeaveKeyMode(); }

// A handler the program installed itself stays; it can call RestoreConsole on its own.
void ArrangeRestore() {
    std::atexit(&RestoreAtExit);
    for (int nSignal : kRestoringSignals) {
        struct sigaction old {};
        if (sigaction(nSignal, nullptr, &old) != 0) continue;
        if ((old.sa_flags & SA_SIGINFO) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = &RestoreAndReraise;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        sigaction(nSignal, &action, nullptr);
    }
}

}  // namespace

bool EnterKeyMode() {
    if (g_bActive) return true;
    termios current{};
    if (tcgetattr(STDIN_FILENO, &current) != 0) return false;
    termios keys = current;
    // Enter gives 13 as on Windows, hence no CR-to-LF translation.
    keys.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
    keys.c_iflag &= static_cast<tcflag_t>(~ICRNL);
    keys.c_cc[VMIN] = 1;
    keys.c_cc[VTIME] = 0;
    g_saved = current;
    g_pidOwner = getpid();
    if (!g_bRestoreArranged) {
        g_bRestoreArranged = true;
        ArrangeRestore();
    }
    if (tcsetattr(STDIN_FILENO, TCSANOW, &keys) != 0) return false;
    g_bActive = 1;
    return true;
}

void LeaveKeyMode() {
    if (!g_bActive || getpid() != g_pidOwner) return;
    const int nSavedErrno = errno;
    tcsetattr(STDIN_FILENO, TCSANOW, &g_saved);
    g_bActive = 0;
    errno = nSavedErrno;
}

}  // namespace plat
