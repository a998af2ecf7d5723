/*
 * Drives a serial device through termios. It opens the device non-blocking and for this object
 * alone, sets the rate, character size, parity and stop bits in raw mode, sets DTR and RTS, writes
 * against a deadline, and reports line errors from the kernel's counters. Open closes any earlier
 * device and then runs TakeExclusively and Apply in that order; any failure closes the descriptor
 * and keeps the errno of the failing step. Errors are reported as changes against counts_, the
 * counters taken at Open or at the last ClearErrors. A pseudo-terminal is accepted even though it
 * ignores the character format, and formatIgnored_ records when that happened.
 */
#include "platform/serial_port.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <optional>
#include <utility>

#include "file_lock.h"

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

// Only these exact rates are accepted. SpeedOf searches the table in order, so 9601 gives nullopt
// and Apply then fails with EINVAL.
constexpr std::array<std::pair<uint32_t, speed_t>, 30> kRates = {{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
}};

std::optional<speed_t> SpeedOf(uint32_t ulBaudRate) {
    for (const auto& [ulRate, speed] : kRates) {
        if (ulRate == ulBaudRate) return speed;
    }
    return std::nullopt;
}

std::optional<tcflag_t> CharacterSizeOf(int nDataBits) {
    switch (nDataBits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        case 8:
            return CS8;
        default:
            return std::nullopt;
    }
}

tcflag_t ParityFlagsOf(Parity parity) {
    switch (parity) {
        case Parity::kOdd:
            return PARENB | PARODD;
        case Parity::kEven:
            return PARENB;
        case Parity::kMark:
            // With CMSPAR the parity bit is fixed: with PARODD it is always 1 (mark), without
            // PARODD it is always 0 (space).
            return PARENB | CMSPAR | PARODD;
        case Parity::kSpace:
            return PARENB | CMSPAR;
        case Parity::kNone:
            break;
    }
    return 0;
}

// The line's character format, which a pseudo-terminal has no line for.
constexpr tcflag_t kLineFormat = CSIZE | PARENB | PARODD | CMSPAR;

// The slave side of a pseudo-terminal (Unix 98 or the old BSD kind).
bool IsPseudoTerminal(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) return false;
    // A character device with any other major number, including the master side, gives false.
    const unsigned nMajor = major(st.st_rdev);
    constexpr unsigned kBsdSlaveMajor = 3;
    constexpr unsigned kUnix98FirstSlaveMajor = 136;
    constexpr unsigned kUnix98LastSlaveMajor = 143;
    return nMajor == kBsdSlaveMajor ||
           (nMajor >= kUnix98FirstSlaveMajor && nMajor <= kUnix98LastSlaveMajor);
}

// Whether the device has the wanted settings, apart from the control bits in ignored.
bool SameSettings(const termios& wanted, const termios& now, tcflag_t ignored) {
    // The flag words are compared whole, except that the ignored bits are masked out of c_cflag.
    // Of c_cc, only VMIN and VTIME are compared, since Apply sets only those.
    return wanted.c_iflag == now.c_iflag && wanted.c_oflag == now.c_oflag &&
           wanted.c_lflag == now.c_lflag &&
           (wanted.c_cflag & ~ignored) == (now.c_cflag & ~ignored) &&
           cfgetispeed(&wanted) == cfgetispeed(&now) && cfgetospeed(&wanted) == cfgetospeed(&now) &&
           wanted.c_cc[VMIN] == now.c_cc[VMIN] && wanted.c_cc[VTIME] == now.c_cc[VTIME];
}

// Waits until the device takes more bytes; false with errno ETIMEDOUT when the deadline passes
// first, EIO when the other end hung up.
bool WaitWritable(int fd, Clock::time_point deadline) {
    for (;;) {
        // Rounded up to whole milliseconds: with 0.4 ms left, poll waits 1 ms instead of returning
        // at once with 0.
        const auto remaining =
            std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (remaining <= 0) {
            errno = ETIMEDOUT;
            return false;
        }
        pollfd pfd{fd, POLLOUT, 0};
        const int nReady = poll(&pfd, 1, static_cast<int>(std::min<long long>(remaining, INT_MAX)));
        if (nReady < 0 && errno == EINTR) continue;
        if (nReady < 0) return false;
        if (nReady == 0) continue;  // the loop head decides whether time is up
        if ((pfd.revents & POLLOUT) != 0) return true;
        errno = EIO;  // POLLERR or POLLHUP without room to write
        return false;
    }
}

}  // namespace

std::string SerialDevicePath(int nComPort) {
    // Only ports 1 to 8 are valid. A KRCOMPORTn variable overrides the default path, so port 3
    // without KRCOMPORT3 gives /dev/ttyS2.
    if (nComPort < 1 || nComPort > 8) return {};
    const std::string strNumber = std::to_string(nComPort);
    const char* pszDevice = std::getenv(("KRCOMPORT" + strNumber).c_str());
    if (pszDevice != nullptr && *pszDevice != '\0') return pszDevice;
    return "/dev/ttyS" + std::to_string(nComPort - 1);
}

SerialPort::~SerialPort() { Close(); }

bool SerialPort::Open(const std::string& strDevice, const SerialSettings& settings) {
    Close();
    // Opened non-blocking: Write relies on EAGAIN to wait with a deadline.
    fd_ = open(strDevice.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return false;
    // errno is saved across Close so that the caller sees the cause of the failure, not the result
    // of close.
    if (isatty(fd_) == 0 || !TakeExclusively() || !Apply(settings)) {
        const int nError = errno;
        Close();
        errno = nError;
        return false;
    }
    // This is the baseline for ClearErrors: errors counted before Open are never reported.
    counts_ = ReadErrorCounts();
    return true;
}

bool SerialPort::TakeExclusively() {
    // The flock keeps out other processes that take the same lock, and TIOCEXCL makes further
    // opens of the device fail. A lock already held is reported as EBUSY.
    if (!FlockRetrying(fd_, LOCK_EX | LOCK_NB)) {
        if (errno == EWOULDBLOCK) errno = EBUSY;
        return false;
    }
    if (ioctl(fd_, TIOCEXCL) != 0) return false;
    exclusive_ = true;
    return true;
}

void SerialPort::Close() {
    if (fd_ < 0) return;
    // The exclusive mark belongs to the device, not to this descriptor; it is taken off only by
    // the object that set it.
    if (exclusive_) ioctl(fd_, TIOCNXCL);
    exclusive_ = false;
    formatIgnored_ = false;
    close(fd_);
    fd_ = -1;
}

bool SerialPort::Apply(const SerialSettings& settings) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    const std::optional<speed_t> speed = SpeedOf(settings.ulBaudRate);
    const std::optional<tcflag_t> characterSize = CharacterSizeOf(settings.nDataBits);
    if (!speed || !characterSize) {
        errno = EINVAL;
        return false;
    }
    termios tio{};
    if (tcgetattr(fd_, &tio) != 0) return false;
    // cfmakeraw turns off echo, line editing and output processing. The following lines clear
    // software and hardware flow control and set the format bits afresh.
    cfmakeraw(&tio);
    cfsetispeed(&tio, *speed);
    cfsetospeed(&tio, *speed);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    // CLOCAL makes the port ignore the modem status lines, and CREAD turns the receiver on.
    tio.c_cflag |= *characterSize | ParityFlagsOf(settings.parity) | CLOCAL | CREAD;
    // Any stop-bit value other than kOne sets CSTOPB.
    if (settings.stopBits != StopBits::kOne) tio.c_cflag |= CSTOPB;
    // VMIN 0 and VTIME 0 make reads return at once with whatever has arrived.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    // A terminal takes what it can of the settings, and its answer does not say what that was: a
    // pseudo-terminal drops parity and character size and, from the second time on, reports an
    // error although the rest took effect. What counts is read back.
    const bool bSetOk = tcsetattr(fd_, TCSANOW, &tio) == 0;
    // Saved before tcgetattr can overwrite it.
    const int nSetError = errno;
    termios now{};
    if (tcgetattr(fd_, &now) != 0) return false;
    const bool bPseudoTerminal = IsPseudoTerminal(fd_);
    // On a pseudo-terminal a dropped PARENB still passes, because kLineFormat is masked out. On a
    // real device every bit must match.
    if (!SameSettings(tio, now, bPseudoTerminal ? kLineFormat : 0)) {
        // When tcsetattr reported success but the read-back differs, EINVAL stands for the setting
        // that was not taken.
        errno = bSetOk ? EINVAL : nSetError;
        return false;
    }
    // True only when the pseudo-terminal really discarded a format bit, for example when 7 data
    // bits with even parity were asked for.
    formatIgnored_ = bPseudoTerminal && ((tio.c_cflag ^ now.c_cflag) & kLineFormat) != 0;
    return true;
}

bool SerialPort::SetModemLines(bool bDtr, bool bRts) {
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    // Both lines are always set. For example, bDtr true and bRts false raises DTR through TIOCMBIS
    // and lowers RTS through TIOCMBIC. An empty mask skips its ioctl.
    const int nRaise = (bDtr ? TIOCM_DTR : 0) | (bRts ? TIOCM_RTS : 0);
    const int nLower = (TIOCM_DTR | TIOCM_RTS) & ~nRaise;
    return (nRaise == 0 || ioctl(fd_, TIOCMBIS, &nRaise) == 0) &&
           (nLower == 0 || ioctl(fd_, TIOCMBIC, &nLower) == 0);
}

SerialPort::ErrorCounts SerialPort::ReadErrorCounts() const {
    serial_icounter_struct icount{};
    // When the ioctl fails every count is zero, so ClearErrors reports no errors as long as it
    // keeps failing.
    if (ioctl(fd_, TIOCGICOUNT, &icount) != 0) return {};
    return {icount.brk, icount.overrun, icount.parity, icount.frame, icount.buf_overrun};
}

SerialLineErrors SerialPort::ClearErrors() {
    if (fd_ < 0) return {};
    const ErrorCounts now = ReadErrorCounts();
    // A flag is set when its counter moved since the baseline. For example, overrun 4 at Open and
    // 6 now gives true for overrun.
    const SerialLineErrors errors{now.nBreak != counts_.nBreak, now.nOverrun != counts_.nOverrun,
                                  now.nParity != counts_.nParity, now.nFraming != counts_.nFraming,
                                  now.nBufferOverflow != counts_.nBufferOverflow};
    counts_ = now;
    // Received input that has not been read is discarded too, so the bytes that came around the
    // errors are never read.
    tcflush(fd_, TCIFLUSH);
    return errors;
}

size_t SerialPort::Write(std::span<const uint8_t> data, unsigned long ulTimeoutMs) {
    if (fd_ < 0) {
        errno = EBADF;
        return 0;
    }
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(std::min<unsigned long>(ulTimeoutMs, INT_MAX));
    size_t stWritten = 0;
    while (stWritten < data.size()) {
        const ssize_t nDone = write(fd_, data.data() + stWritten, data.size() - stWritten);
        if (nDone > 0) {
            stWritten += static_cast<size_t>(nDone);
            continue;
        }
        if (nDone < 0 && errno == EINTR) continue;
        // Any error other than EAGAIN ends the write, and the returned count says how much went
        // out.
        if (nDone < 0 && errno != EAGAIN) return stWritten;
        // EAGAIN or a zero-byte write waits for room until the deadline. On time-out, the partial
        // count is returned with errno ETIMEDOUT.
        if (!WaitWritable(fd_, deadline)) return stWritten;
    }
    return stWritten;
}

}  // namespace plat
