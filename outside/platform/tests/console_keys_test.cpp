// Key reading on a pseudo-terminal and from a pipe, each in a child process of its own (the
// console state is per process).
#include "platform/console_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <string_view>

#include "child_process.h"

namespace {

class PseudoTerminal {
public:
    PseudoTerminal() {
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    ~PseudoTerminal() {
        if (slave_ >= 0) close(slave_);
        if (master_ >= 0) close(master_);
    }
    bool Ok() const { return slave_ >= 0; }
    int Slave() const { return slave_; }
    void Type(std::string_view bytes) const {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    tcflag_t LocalFlags() const {
        termios t{};
        tcgetattr(slave_, &t);
        return t.c_lflag;
    }
    // True when the terminal sent anything back (an echo) within the time.
    bool Echoed(int nTimeoutMs) const {
        pollfd pfd{master_, POLLIN, 0};
        return poll(&pfd, 1, nTimeoutMs) > 0;
    }

private:
    int master_ = -1;
    int slave_ = -1;
};

TEST(ConsoleKeys, TerminalKeysWithoutEchoAndRestoreAtExit) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Ok());
    ASSERT_TRUE((pty.LocalFlags() & (ICANON | ECHO)) == (ICANON | ECHO));
    plat_test::Child child(pty.Slave(), [](const auto& report) {
        report(plat::KbHit() ? 1 : 0);  // also switches the terminal to key mode
        for (int i = 0; i < 6; ++i) report(plat::GetKey());
    });
    EXPECT_EQ(child.Next(), 0);
    pty.Type("a");  // no line end needed in key mode
    EXPECT_EQ(child.Next(), 'a');
    pty.Type("\x1bOP");
    EXPECT_EQ(child.Next(), 59 * 256);
    pty.Type("\x1b[21;5~\r");
    EXPECT_EQ(child.Next(), 103 * 256);
    EXPECT_EQ(child.Next(), 13);
    pty.Type("\x1b");
    EXPECT_EQ(child.Next(), 27);  // a lone Esc comes without a following key
    pty.Type("q");
    EXPECT_EQ(child.Next(), 'q');
    const int nStatus = child.Wait();
    EXPECT_TRUE(WIFEXITED(nStatus) && WEXITSTATUS(nStatus) == 0);
    EXPECT_FALSE(pty.Echoed(50));
    EXPECT_EQ(pty.LocalFlags() & (ICANON | ECHO | ISIG),
              static_cast<tcflag_t>(ICANON | ECHO | ISIG));
}

TEST(ConsoleKeys, TerminalRestoredWhenSignalEndsProgram) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Ok());
    plat_test::Child child(pty.Slave(), [](const auto& report) {
        signal(SIGTERM, SIG_DFL);
        report(plat::KbHit() ? 1 : 0);
        pause();
    });
    ASSERT_EQ(child.Next(), 0);
    EXPECT_EQ(pty.LocalFlags() & ICANON, 0u);
    kill(child.Pid(), SIGTERM);
    const int nStatus = child.Wait();
    EXPECT_TRUE(WIFSIGNALED(nStatus) && WTERMSIG(nStatus) == SIGTERM);
    EXPECT_NE(pty.LocalFlags() & ICANON, 0u);
}

TEST(ConsoleKeys, ProgramsOwnSignalHandlerIsKept) {
    PseudoTerminal pty;
    ASSERT_TRUE(pty.Ok());
    plat_test::Child child(pty.Slave(), [](const auto& report) {
        static volatile sig_atomic_t s_bStop = 0;
        signal(SIGINT, [](int) { s_bStop = 1; });
        report(plat::KbHit() ? 1 : 0);
        while (!s_bStop) usleep(1000);
        report(2);  // ended the orderly way; exit() restores the terminal
    });
    ASSERT_EQ(child.Next(), 0);
    kill(child.Pid(), SIGINT);
    EXPECT_EQ(child.Next(), 2);
    const int nStatus = child.Wait();
    EXPECT_TRUE(WIFEXITED(nStatus));
    EXPECT_NE(pty.LocalFlags() & ICANON, 0u);
}

TEST(ConsoleKeys, PipedInputIsKeysUntilItEnds) {
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    plat_test::Child child(fds[0], [&fds](const auto& report) {
        close(fds[1]);  // the forked copy of the write end would keep the input open
        while (!plat::KbHit()) usleep(1000);
        for (int i = 0; i < 5; ++i) report(plat::GetKey());
        report(plat::GetKey());  // end of input
        report(plat::InputEnded() ? 1 : 0);
        report(plat::KbHit() ? 1 : 0);
        plat::WaitAnyKey();  // returns at end of input
        report(7);
    });
    close(fds[0]);
    ASSERT_EQ(write(fds[1], "ab\x1bOP", 5), 5);
    close(fds[1]);
    for (int nExpected : {int{'a'}, int{'b'}, 27, int{'O'}, int{'P'}, -1, 1, 0, 7})
        EXPECT_EQ(child.Next(), nExpected);
    EXPECT_TRUE(WIFEXITED(child.Wait()));
}

}  // namespace
