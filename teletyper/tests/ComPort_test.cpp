// The printer's ports on a pseudo-terminal: parameters, open counts, held ports, write time-outs.
#include "ComPort.h"

#include <gtest/gtest.h>
#include <termios.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/pseudo_terminal.h"
#include "platform/serial_port.h"

namespace {

// Index 2 finds its device through KRCOMPORT3, so the environment names count from 1 where the
// indices count from 0.
constexpr int kPort = 2;  // COM3

class ComPortTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(printer_.IsOpen());
        // The port's device path comes from this variable, and it is set before any ComOpen, so
        // the port opens the pseudo-terminal's slave.
        setenv("KRCOMPORT3", printer_.SlavePath().c_str(), 1);
        ASSERT_TRUE(ComSetParams(kPort, 9600, 8, 'E', 1));
    }
    void TearDown() override {
        ComClose(kPort);  // the tests open a port at most twice
        ComClose(kPort);
        unsetenv("KRCOMPORT3");
    }

    // Reads the slave's termios, where the stop-bit setting lands once the port is open; at 2 stop
    // bits CSTOPB is set.
    bool TwoStopBits() const {
        termios tio{};
        tcgetattr(printer_.SlaveFd(), &tio);
        return (tio.c_cflag & CSTOPB) != 0;
    }

    plat::PseudoTerminal printer_;
};

TEST(ComSetParams, RefusesParityAndStopBitsItDoesNotKnow) {
    struct ParamCase {
        int nIndex;
        char chParity;
        int nStopBits;
        bool bAccepted;
    };
    // Indices 0 to 7 are accepted, parity only as upper-case E, O or N, and stop bits only as 1 or
    // 2. This test has no fixture, so these cases are decided without any device.
    const ParamCase cases[] = {
        {0, 'E', 1, true},  {7, 'O', 2, true},   {1, 'N', 1, true},  {1, 'e', 1, false},
        {1, 'M', 1, false}, {1, 'S', 1, false},  {1, 'N', 0, false}, {1, 'N', 3, false},
        {8, 'E', 1, false}, {-1, 'E', 1, false},
    };
    for (const ParamCase& c : cases) {
        EXPECT_EQ(ComSetParams(c.nIndex, 9600, 8, c.chParity, c.nStopBits), c.bAccepted)
            << c.nIndex << " " << c.chParity << " " << c.nStopBits;
    }
}

TEST_F(ComPortTest, OpenCountsUsersAndLastCloseReleases) {
    ASSERT_TRUE(ComSetParams(kPort, 9600, 7, 'O', 2));
    ASSERT_TRUE(ComOpen(kPort));
    EXPECT_TRUE(TwoStopBits());
    ASSERT_TRUE(ComSetParams(kPort, 19200, 8, 'N', 1));  // applied to the open port at once
    EXPECT_FALSE(TwoStopBits());
    // The port is open, so the new parameters go to the device at once, and a rate the device
    // refuses makes the call return false.
    EXPECT_FALSE(ComSetParams(kPort, 12345, 8, 'N', 1));

    // A second open only adds a user. After one close the port still writes, and after the second
    // close it is released, so another opener can take the slave.
    ASSERT_TRUE(ComOpen(kPort));
    ComClose(kPort);
    EXPECT_TRUE(ComWrite(kPort, "AB", 2));
    EXPECT_EQ(printer_.ReadUntilQuiet(50), "AB");
    ComClose(kPort);
    EXPECT_FALSE(ComWrite(kPort, "AB", 2));

    plat::SerialPort other;
    EXPECT_TRUE(other.Open(printer_.SlavePath(), {}));
}

TEST_F(ComPortTest, PortsThatDoNotOpen) {
    {
        plat::SerialPort otherProgram;
        ASSERT_TRUE(otherProgram.Open(printer_.SlavePath(), {}));
        // The slave is held by another opener, and ComOpen refuses it with EBUSY.
        EXPECT_FALSE(ComOpen(kPort));
        EXPECT_EQ(errno, EBUSY);
    }
    ASSERT_TRUE(ComSetParams(kPort, 12345, 8, 'N', 1));  // a rate only the device refuses
    // While the port is closed, ComSetParams only stores the rate. The device refuses it when the
    // port opens, which gives EINVAL.
    EXPECT_FALSE(ComOpen(kPort));
    EXPECT_EQ(errno, EINVAL);

    ASSERT_TRUE(ComSetParams(kPort, 9600, 8, 'N', 1));
    setenv("KRCOMPORT3", "/nonexistent/tty", 1);
    EXPECT_FALSE(ComOpen(kPort));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(ComWrite(kPort, "AB", 2));
}

TEST_F(ComPortTest, WriteTimesOutWhenPrinterStopsReading) {
    ASSERT_TRUE(ComOpen(kPort));
    ComSetWriteTimeout(kPort, 7);
    // ComSetWriteTimeout returns the previous base, so the second call gives back the 7 set just
    // before.
    EXPECT_EQ(ComSetWriteTimeout(kPort, 50), 7u);

    const std::string strLine = std::string(79, 'x') + "\r";
    int cSent = 0;
    bool bTimedOut = false;
    std::chrono::milliseconds waited{};
    // Nobody reads the master, so the pseudo-terminal's buffers fill until a write cannot finish
    // in time. The cap of 10000 lines ends the loop if that never happens.
    while (!bTimedOut && cSent < 10000) {
        const auto start = std::chrono::steady_clock::now();
        bTimedOut = !ComWrite(kPort, strLine.data(), strLine.size());
        waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        if (!bTimedOut) ++cSent;
    }
    ASSERT_TRUE(bTimedOut);
    EXPECT_EQ(errno, ETIMEDOUT);
    // For an 80-byte line the shortest wait is 50 + 2 * 80 = 210 ms.
    EXPECT_GE(waited.count(), 50 + 2 * 80);  // the base plus 2 ms per byte of the line

    // Every line that was taken arrives whole, then the part of the last one that went out.
    const std::string strReceived = printer_.ReadUntilQuiet(200);
    // The last line may have gone out only in part. With 5 whole lines of 80 bytes, for example,
    // between 400 and 479 bytes arrive.
    ASSERT_GE(strReceived.size(), cSent * strLine.size());
    ASSERT_LT(strReceived.size(), (cSent + 1) * strLine.size());
    for (size_t i = 0; i < strReceived.size(); ++i) {
        ASSERT_EQ(strReceived[i], strLine[i % strLine.size()]) << i;
    }
}

}  // namespace
