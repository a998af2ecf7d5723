/*
 * Opens a pseudo-terminal pair: its slave path can be handed to code that opens a device, and the
 * master side reads back what that code wrote. The constructor stops at the first failing step,
 * which leaves the slave closed and its path empty.
 */
#include "platform/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>

namespace plat {

PseudoTerminal::PseudoTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
    char szPath[128];
    if (ptsname_r(master_, szPath, sizeof szPath) != 0) return;
    slave_ = open(szPath, O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (slave_ >= 0) slavePath_ = szPath;
}

PseudoTerminal::~PseudoTerminal() {
    if (slave_ >= 0) close(slave_);
    if (master_ >= 0) close(master_);
}

std::string PseudoTerminal::ReadUntilQuiet(unsigned long ulQuietMs) const {
    std::string strReceived;
    pollfd pfd{master_, POLLIN, 0};
    // poll takes an int time-out, so larger values are clamped to INT_MAX.
    const int nWaitMs = static_cast<int>(std::min<unsigned long>(ulQuietMs, INT_MAX));
    for (;;) {
        const int nReady = poll(&pfd, 1, nWaitMs);
        if (nReady < 0 && errno == EINTR) continue;
        // Returns once a whole quiet period passes without data, and also on a poll error or on a
        // hang-up without data.
        if (nReady <= 0 || (pfd.revents & POLLIN) == 0) return strReceived;
        char achBuffer[4096];
        const ssize_t nRead = read(master_, achBuffer, sizeof achBuffer);
        if (nRead <= 0) return strReceived;
        strReceived.append(achBuffer, static_cast<size_t>(nRead));
    }
}

}  // namespace plat
