// Serial ports COM1..COM8: a terminal device in raw mode, held exclusively, written with a
// time-out. COM n is the device named by $KRCOMPORT<n>, else /dev/ttyS<n-1>.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace plat {

enum class Parity { kNone, kOdd, kEven, kMark, kSpace };
// One and a half stop bits exist only for 5 data bits on real UARTs; termios has no such setting,
// so it is sent as two.
enum class StopBits { kOne, kOnePointFive, kTwo };

struct SerialSettings {
    uint32_t ulBaudRate = 9600;  // one of the standard rates, 50 .. 4,000,000
    int nDataBits = 8;           // 5 .. 8
    Parity parity = Parity::kNone;
    StopBits stopBits = StopBits::kOne;
};

// Line errors the device counted since the previous look (break, hardware overrun, parity and
// framing errors, receive buffer overflow).
struct SerialLineErrors {
    bool bBreak = false;
    bool bOverrun = false;
    bool bParity = false;
    bool bFraming = false;
    bool bBufferOverflow = false;
};

// The device path of COM nComPort (1 .. 8); "" for any other number. An empty $KRCOMPORT<n>
// counts as unset.
std::string SerialDevicePath(int nComPort);

// One open terminal device. Flow control is always off (neither RTS/CTS nor XON/XOFF), reads
// would return at once, and received bytes are only ever discarded. One object is used by one
// thread at a time.
class SerialPort {
public:
    SerialPort() = default;
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens the device for reading and writing (non-blocking, never as controlling terminal),
    // takes it for this object alone (an flock, which every user of this class honours, and
    // TIOCEXCL, which keeps other programs from opening it; root passes TIOCEXCL) and applies
    // raw mode with the settings. An open port is closed first. False with errno on failure:
    // EBUSY when another holder has the device, ENOTTY for a file that is no terminal, EINVAL
    // for settings that Apply refuses.
    bool Open(const std::string& strDevice, const SerialSettings& settings);
    bool IsOpen() const { return fd_ >= 0; }
    void Close();

    // Raw mode (cfmakeraw) with the rate, character size, parity and stop bits of the settings.
    // Parity checking of received bytes (INPCK) keeps the device's setting. False with errno
    // EINVAL, changing nothing, for a rate that is not a standard one or data bits outside
    // 5 .. 8; EBADF when the port is not open. Success is judged by the settings the device has
    // afterwards, not by its answer: false (errno the device's error, else EINVAL) when any of
    // them did not take effect, except that a pseudo-terminal, which has no line, may keep its
    // own parity and character size (see FormatIgnored).
    bool Apply(const SerialSettings& settings);

    // True when the device is a pseudo-terminal that did not take the parity or character size
    // of the last successful Apply.
    bool FormatIgnored() const { return formatIgnored_; }

    // Raises or lowers DTR and RTS. False with errno ENOTTY on a device without modem lines (a
    // pseudo-terminal).
    bool SetModemLines(bool bDtr, bool bRts);

    // The line errors since the previous call (or since Open) and discards the received bytes,
    // which nobody reads; pending output is kept. A device that keeps no error counters reports
    // none.
    SerialLineErrors ClearErrors();

    // Writes the bytes, waiting while the device takes no more, for at most ulTimeoutMs in all
    // (longer time-outs count as 2^31 - 1 ms). Returns how many bytes went out; when fewer than
    // all, errno says why: ETIMEDOUT, EBADF for a closed port, EIO when the other end hung up, or
    // the error of the write.
    [[nodiscard]] size_t Write(std::span<const uint8_t> data, unsigned long ulTimeoutMs);

private:
    bool TakeExclusively();

    // The device's error counters at the previous look.
    struct ErrorCounts {
        int nBreak = 0;
        int nOverrun = 0;
        int nParity = 0;
        int nFraming = 0;
        int nBufferOverflow = 0;
    };
    ErrorCounts ReadErrorCounts() const;

    int fd_ = -1;
    bool exclusive_ = false;  // this object set TIOCEXCL
    bool formatIgnored_ = false;
    ErrorCounts counts_;
};

}  // namespace plat
