#include "platform/beep.h"

#include <unistd.h>

#include <cerrno>

namespace plat {

void Beep(uint32_t /*ulFrequencyHz*/, uint32_t /*ulDurationMs*/) {
    const int nSaved = errno;
    if (isatty(STDERR_FILENO) == 1) {
        // One byte to a terminal: never blocks for long, and a failure is of no consequence.
        [[maybe_unused]] ssize_t n = write(STDERR_FILENO, "\a", 1);
    }
    errno = nSaved;
}

}  // namespace plat
