// Serial ports on pseudo-terminals: device names, raw exclusive use, writes with a time-out.
#include "platform/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "platform/pseudo_terminal.h"

namespace {

// Views a string's bytes, embedded NULs included, as the byte span Write takes, without copying.
std::span<const uint8_t> Bytes(const std::string& str) {
    return {reinterpret_cast<const uint8_t*>(str.data()), str.size()};
}

// Cycles through 'a' to 'z', so a received prefix can be matched against the sent data byte for
// byte.
std::string Pattern(size_t stLength) {
    std::string str(stLength, '\0');
    for (size_t i = 0; i < stLength; ++i) str[i] = static_cast<char>('a' + i % 26);
    return str;
}

class SerialPortTest : public testing::Test {
protected:
    // Port 3 is pointed at the pseudo-terminal through its environment variable, so
    // SerialDevicePath(3) names the slave.
    void SetUp() override {
        ASSERT_TRUE(pty_.IsOpen());
        setenv("KRCOMPORT3", pty_.SlavePath().c_str(), 1);
    }
    // Unset again so the mapping does not leak into other tests of the process.
    void TearDown() override { unsetenv("KRCOMPORT3"); }

    // Reads the settings the port left on the slave side of the pseudo-terminal.
    termios SlaveSettings() const {
        termios tio{};
        tcgetattr(pty_.SlaveFd(), &tio);
        return tio;
    }

    plat::PseudoTerminal pty_;
    plat::SerialSettings settings_;
};

// A set variable wins; an unset or empty one falls back to /dev/ttyS with the number less one, and
// 0 and 9 give an empty path.
TEST(SerialDevicePath, EnvironmentElseStandardDevice) {
    setenv("KRCOMPORT1", "/dev/ttyUSB0", 1);
    unsetenv("KRCOMPORT2");
    setenv("KRCOMPORT8", "", 1);
    EXPECT_EQ(plat::SerialDevicePath(1), "/dev/ttyUSB0");
    EXPECT_EQ(plat::SerialDevicePath(2), "/dev/ttyS1");
    EXPECT_EQ(plat::SerialDevicePath(8), "/dev/ttyS7");
    EXPECT_EQ(plat::SerialDevicePath(0), "");
    EXPECT_EQ(plat::SerialDevicePath(9), "");
    unsetenv("KRCOMPORT1");
    unsetenv("KRCOMPORT8");
}

TEST_F(SerialPortTest, RawModeAndBytesArriveUnchanged) {
    settings_ = {19200, 8, plat::Parity::kNone, plat::StopBits::kOnePointFive};
    plat::SerialPort port;
    ASSERT_TRUE(port.Open(plat::SerialDevicePath(3), settings_)) << errno;

    // Raw mode: no line editing, echo or signals, no output processing, no software flow control
    // or CR-to-NL translation, and no hardware handshake.
    const termios tio = SlaveSettings();
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B19200));
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL), 0u);
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);  // one and a half stop bits go out as two

    // The explicit length 12 keeps the NUL and the bytes after it; line breaks, 0xff and "%s" must
    // arrive untranslated.
    const std::string strLine("LINE 1\n\r\0\xff%s", 12);
    EXPECT_EQ(port.Write(Bytes(strLine), 1000), strLine.size());
    EXPECT_EQ(pty_.ReadUntilQuiet(100), strLine);

    EXPECT_FALSE(port.SetModemLines(false, false));  // a pseudo-terminal has no modem lines
    EXPECT_EQ(errno, ENOTTY);
}

TEST_F(SerialPortTest, HeldPortCannotBeOpenedAgain) {
    plat::SerialPort first;
    ASSERT_TRUE(first.Open(pty_.SlavePath(), settings_));
    // TIOCGEXCL reports whether the terminal is in exclusive mode, which the open has set.
    int nExclusive = 0;
    ASSERT_EQ(ioctl(pty_.SlaveFd(), TIOCGEXCL, &nExclusive), 0);
    EXPECT_EQ(nExclusive, 1);

    plat::SerialPort second;
    // The second open is refused with EBUSY and leaves that object closed.
    EXPECT_FALSE(second.Open(pty_.SlavePath(), settings_));
    EXPECT_EQ(errno, EBUSY);
    EXPECT_FALSE(second.IsOpen());
    // The refused object must not take the holder's exclusive mark away.
    ASSERT_EQ(ioctl(pty_.SlaveFd(), TIOCGEXCL, &nExclusive), 0);
    EXPECT_EQ(nExclusive, 1);

    // Closing the holder clears exclusive mode, and the other object can then open the port.
    first.Close();
    ASSERT_EQ(ioctl(pty_.SlaveFd(), TIOCGEXCL, &nExclusive), 0);
    EXPECT_EQ(nExclusive, 0);
    EXPECT_TRUE(second.Open(pty_.SlavePath(), settings_));
}

TEST_F(SerialPortTest, WriteTimesOutWhenReaderStops) {
    plat::SerialPort port;
    ASSERT_TRUE(port.Open(pty_.SlavePath(), settings_));
    const std::string strData = Pattern(1 << 18);  // far beyond the terminal's buffer
    // Nobody reads the master side, so the write fills the buffer and stops after 200 ms with
    // ETIMEDOUT, returning the count written so far.
    const size_t stWritten = port.Write(Bytes(strData), 200);
    EXPECT_EQ(errno, ETIMEDOUT);
    ASSERT_GT(stWritten, 0u);
    ASSERT_LT(stWritten, strData.size());
    // Exactly the bytes counted as written arrive, none lost and none extra.
    EXPECT_EQ(pty_.ReadUntilQuiet(200), strData.substr(0, stWritten));
}

TEST_F(SerialPortTest, WriteWaitsForSlowReader) {
    plat::SerialPort port;
    ASSERT_TRUE(port.Open(pty_.SlavePath(), settings_));
    const std::string strData = Pattern(1 << 17);
    std::string strReceived;
    // The reader starts only after 100 ms, so the write of 131072 bytes has to wait for buffer
    // space; the 20 s limit leaves it room to finish.
    std::thread reader([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        strReceived = pty_.ReadUntilQuiet(1000);
    });
    EXPECT_EQ(port.Write(Bytes(strData), 20000), strData.size());
    // Joined before the comparison, since the thread writes strReceived by reference.
    reader.join();
    EXPECT_EQ(strReceived, strData);
}

TEST_F(SerialPortTest, BadSettingsAreRefused) {
    // A rate that is not standard, a zero rate, and 4 or 9 data bits.
    const std::vector<plat::SerialSettings> bad = {
        {12345, 8, plat::Parity::kNone, plat::StopBits::kOne},
        {0, 8, plat::Parity::kNone, plat::StopBits::kOne},
        {9600, 4, plat::Parity::kEven, plat::StopBits::kOne},
        {9600, 9, plat::Parity::kEven, plat::StopBits::kOne},
    };
    plat::SerialPort port;
    for (const plat::SerialSettings& settings : bad) {
        SCOPED_TRACE(testing::Message() << settings.ulBaudRate << " " << settings.nDataBits);
        // Each refused open sets EINVAL and leaves the port closed.
        EXPECT_FALSE(port.Open(pty_.SlavePath(), settings));
        EXPECT_EQ(errno, EINVAL);
        EXPECT_FALSE(port.IsOpen());
    }

    settings_.ulBaudRate = 2400;
    ASSERT_TRUE(port.Open(pty_.SlavePath(), settings_));
    // Apply on an open port refuses the same settings and keeps the speed the open set.
    for (const plat::SerialSettings& settings : bad) EXPECT_FALSE(port.Apply(settings));
    const termios tio = SlaveSettings();
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B2400));
}

// A pseudo-terminal has no line format: it keeps 8 data bits without parity and, once it has
// been set up, answers parity with an error although it took the rest.
TEST_F(SerialPortTest, PseudoTerminalKeepsItsFormatAndTakesTheRest) {
    const struct {
        plat::SerialSettings settings;
        bool bFormatIgnored;
    } kCases[] = {
        {{4800, 8, plat::Parity::kEven, plat::StopBits::kOne}, true},
        {{4800, 8, plat::Parity::kEven, plat::StopBits::kOne}, true},
        {{9600, 7, plat::Parity::kOdd, plat::StopBits::kTwo}, true},
        {{19200, 8, plat::Parity::kNone, plat::StopBits::kTwo}, false},
    };
    // A fresh port for each row on the same pseudo-terminal, so the repeated first row checks the
    // answer once the terminal has already been set up.
    for (const auto& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.settings.ulBaudRate << " " << c.settings.nDataBits);
        plat::SerialPort port;
        ASSERT_TRUE(port.Open(pty_.SlavePath(), c.settings));
        // Only the last row asks for 8 bits without parity, the format the terminal keeps, so only
        // it reports the format as taken.
        EXPECT_EQ(port.FormatIgnored(), c.bFormatIgnored);
        EXPECT_TRUE(port.Apply(c.settings));
        EXPECT_EQ(port.FormatIgnored(), c.bFormatIgnored);
        const termios tio = SlaveSettings();
        // Speed and stop bits are taken as asked, while size and parity stay at CS8 without PARENB
        // in every row.
        EXPECT_EQ(cfgetospeed(&tio), cfgetispeed(&tio));
        EXPECT_EQ(tio.c_cflag & CSTOPB, c.settings.stopBits == plat::StopBits::kTwo ? CSTOPB : 0u);
        EXPECT_EQ(tio.c_cflag & (PARENB | CSIZE), static_cast<tcflag_t>(CS8));
    }
}

TEST_F(SerialPortTest, DevicesThatAreNoSerialPort) {
    TempDir dir;
    const std::filesystem::path file = dir.Path() / "printer.txt";
    std::ofstream(file) << "x";
    plat::SerialPort port;
    // A regular file is refused as no terminal with ENOTTY, and a missing path with ENOENT.
    EXPECT_FALSE(port.Open(file.string(), settings_));
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_FALSE(port.Open((dir.Path() / "missing").string(), settings_));
    EXPECT_EQ(errno, ENOENT);
    // Writing on a port that never opened writes nothing and sets EBADF.
    EXPECT_EQ(port.Write(Bytes("x"), 10), 0u);
    EXPECT_EQ(errno, EBADF);
}

TEST_F(SerialPortTest, ClearErrorsDiscardsReceivedBytes) {
    plat::SerialPort port;
    ASSERT_TRUE(port.Open(pty_.SlavePath(), settings_));
    // Bytes written to the master side become input on the slave; the poll waits until they are
    // there before ClearErrors runs.
    ASSERT_EQ(write(pty_.MasterFd(), "xyz", 3), 3);
    pollfd pfd{pty_.SlaveFd(), POLLIN, 0};
    ASSERT_EQ(poll(&pfd, 1, 1000), 1);

    const plat::SerialLineErrors errors = port.ClearErrors();
    EXPECT_FALSE(errors.bBreak || errors.bOverrun || errors.bParity || errors.bFraming ||
                 errors.bBufferOverflow);
    // A zero-time poll shows no input left, so ClearErrors also discarded what had been received.
    EXPECT_EQ(poll(&pfd, 1, 0), 0);
}

}  // namespace
