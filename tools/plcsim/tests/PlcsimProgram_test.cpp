// plcsim as a real process on a private bus, with the test playing the driver's station.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <deque>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FdlRequest.h"
#include "FileSender.h"
#include "HelpAndVersion.h"
#include "TempDir.h"
#include "TestProcess.h"
#include "linkcore/linkcore.h"

namespace plcsim {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs plcsim as a child process on a bus kept under the test's temporary folder through
// FDLBUS_DIR, writing its scenario first. TestStation objects join bus "b1" through SCP_open and
// play the driver or other stations, sending telegrams and collecting what reaches them. Each test
// checks telegrams byte for byte, then the log file, the counters on standard output and the exit
// code. Every wait is bounded by kWaitMs so a silent plcsim fails the test instead of hanging it.
constexpr uint32_t kWaitMs = 10000;
// The SAP each test station activates, sends from and receives on.
constexpr uint8_t kSap = 3;

// A station of the test on bus "b1": SAP 3 active and armed.
class TestStation {
public:
    // After activating the SAP it hands over 16 await-indication requests, its receive resources;
    // Pump hands one back per indication, keeping the count at 16. If SCP_open fails nothing else
    // is done and Open reports false.
    explicit TestStation(uint8_t ucAddress) {
        handle_ = SCP_open(("fdl:b1:" + std::to_string(ucAddress)).c_str());
        if (handle_ < 0) return;
        Hand(SapRequest(FDL_SAP_ACTIVATE, kSap));
        for (int i = 0; i < 16; ++i) Hand(SapRequest(FDL_AWAIT_INDICATION, kSap));
    }
    // Only a handle that was opened is closed.
    ~TestStation() {
        if (handle_ >= 0) SCP_close(handle_);
    }
    bool Open() const { return handle_ >= 0; }

    void Send(uint8_t ucTo, const Bytes& telegram) { Hand(SendDataRequest(ucTo, kSap, telegram)); }

    // Sends to another SAP of the station and waits for the confirmation: its link status.
    std::optional<uint16_t> SendConfirmed(uint8_t ucTo, uint8_t ucSap, const Bytes& telegram) {
        // The request is built for SAP 3 and only its destination SAP is changed.
        FdlBlock request = SendDataRequest(ucTo, kSap, telegram);
        request[FDL_RB_DSAP] = ucSap;
        Hand(request);
        // Telegrams that arrive while waiting are queued for Next, not dropped.
        for (int i = 0; i < 100 && confirmations_.empty(); ++i) Pump();
        if (confirmations_.empty()) return std::nullopt;
        const uint16_t usStatus = confirmations_.front();
        confirmations_.pop_front();
        return usStatus;
    }

    // The next telegram that reaches the station; the resource it used is armed again.
    std::optional<Bytes> Next() {
        // Up to 100 rounds of Pump; confirmations met on the way are kept for SendConfirmed.
        for (int i = 0; i < 100 && telegrams_.empty(); ++i) Pump();
        if (telegrams_.empty()) return std::nullopt;
        Bytes telegram = std::move(telegrams_.front());
        telegrams_.pop_front();
        return telegram;
    }

private:
    // Waits a little for one block and files it as a confirmation of a send data with
    // acknowledge or as a telegram.
    void Pump() {
        FdlBlock block{};
        uint16_t usLength = 0;
        // A failed receive and an empty block both count as nothing having arrived.
        if (SCP_receive(handle_, 100, &usLength, FDL_RB_SIZE, block.data()) != 0 || usLength == 0) {
            return;
        }
        // Only the link status of a send data with acknowledge is kept; other confirmations are
        // dropped.
        if (block[FDL_RB_OPCODE] == FDL_OPCODE_CONFIRMATION) {
            if (FdlGet16(block.data(), FDL_RB_SERVICE) == FDL_SDA) {
                confirmations_.push_back(FdlGet16(block.data(), FDL_RB_LINK_STATUS));
            }
            return;
        }
        if (block[FDL_RB_OPCODE] != FDL_OPCODE_INDICATION) return;
        // Re-armed before decoding, so even an indication without a telegram gives its resource
        // back.
        Hand(SapRequest(FDL_AWAIT_INDICATION, kSap));
        const auto telegram = IndicationTelegram(block);
        if (telegram) telegrams_.emplace_back(telegram->begin(), telegram->end());
    }
    // Every request must be taken by SCP_send; a refusal fails the test but the station carries
    // on.
    void Hand(FdlBlock block) { EXPECT_EQ(SCP_send(handle_, FDL_RB_SIZE, block.data()), 0); }

    int handle_ = -1;
    // Kept apart so SendConfirmed and Next each take only their own kind of block, in arrival
    // order.
    std::deque<uint16_t> confirmations_;
    std::deque<Bytes> telegrams_;
};

class PlcsimProgram : public TempDirTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(TempDirTest::SetUp());
        ::setenv("FDLBUS_DIR", (dir_ / "bus").c_str(), 1);
    }
    // Drops the process before the temporary folder goes.
    void TearDown() override { plcsim_.reset(); }

    void Start(const std::string& scenario) {
        std::ofstream(dir_ / "scenario.txt") << scenario;
        // plcsim logs to "log" and its standard output and error go to "out" and "err", which the
        // tests read back.
        plcsim_ = std::make_unique<TestProcess>(
            PLCSIM_EXE,
            std::vector<std::string>{"--log", (dir_ / "log").string(),
                                     (dir_ / "scenario.txt").string()},
            dir_ / "out", dir_ / "err", true);
        ASSERT_TRUE(plcsim_->Started());
    }
    std::string Out() const { return ReadWholeFile(dir_ / "out"); }
    std::string Log() const { return ReadWholeFile(dir_ / "log"); }
    // Polls the output file until the text shows up or kWaitMs runs out.
    bool OutHas(const std::string& text) const {
        return WaitUntil([&] { return Out().find(text) != std::string::npos; }, kWaitMs);
    }

    std::unique_ptr<TestProcess> plcsim_;
};

TEST_F(PlcsimProgram, BroadcastsWaitForAcknowledgementAndRepeatWithoutOne) {
    TestStation driver(2);
    ASSERT_TRUE(driver.Open());
    Start(
        "station 5 b1 driver=2 send=sdn ackms=200 repeats=2\n"
        "object 100 float 1.5\n"
        "value 100 2.5\n"
        "value 100 3.5\n"
        "end\n");

    // To 127 from 5, sequence 0 in byte 2 and repeat 0 in byte 3; bytes 12 to 15 hold 2.5 as 02 50
    // 00 00, so the first "value" step is sent, not the object's 1.5.
    const Bytes first = {127, 5, 0, 0, 0, 0, 5, 0, 12, 8, 0, 100, 2, 0x50, 0, 0, 0, 0};
    ASSERT_EQ(driver.Next(), first) << ReadWholeFile(dir_ / "err");
    driver.Send(5, {5, 2, 0, 0, 0, 0, 1, 0, 8, 4, 5, 0, 0, 0});  // acknowledges sequence 0

    // The second goes only now, and without an acknowledgement twice more, repeat 1 and 2.
    for (uint8_t ucRepeat = 0; ucRepeat <= 2; ++ucRepeat) {
        // 3.5 is 02 70 00 00; the sequence is 1 and byte 3 counts the repeats 0, 1 and 2.
        const Bytes second = {127, 5, 1, ucRepeat, 0, 0, 5, 0, 12, 8, 0, 100, 2, 0x70, 0, 0, 0, 0};
        EXPECT_EQ(driver.Next(), second) << int{ucRepeat} << Log() << ReadWholeFile(dir_ / "err");
    }
    // The "end" step ends plcsim with 0; the counters show two sent, one acknowledged, and the
    // second lost after two repeats.
    EXPECT_EQ(plcsim_->Finish(kWaitMs), 0);
    EXPECT_EQ(Out(), "counters 5: sent 2 acknowledged 1 repeated 2 lost 1 received 1 written 0\n");
    // Each telegram is one line in upper-case hexadecimal, the driver's acknowledgement right
    // after the telegram it answers.
    EXPECT_NE(Log().find("tx b1 7F 05 00 00 00 00 05 00 0C 08 00 64 02 50 00 00 00 00\n"
                         "rx b1 05 02 00 00 00 00 01 00 08 04 05 00 00 00\n"),
              std::string::npos)
        << Log();
}

TEST_F(PlcsimProgram, AnswersInterrogationAppliesWritesOnlyFromTheDriver) {
    TestStation driver(2);
    TestStation other(9);
    ASSERT_TRUE(driver.Open() && other.Open());
    Start(
        "station 5 b1 driver=2\n"
        "object 100 int 7 status=1\n"
        "object 101 float 1.5\n");

    // Padded with zeros to 34 bytes.
    Bytes interrogation = {5, 2, 0, 0, 0, 0, 17, 0, 28, 255, 0, 24};
    interrogation.resize(34);
    // Until station 5 has joined, the interrogation would have no receiver.
    ASSERT_TRUE(
        WaitUntil([&] { return Log().find("station 5 joined b1") != std::string::npos; }, kWaitMs));
    driver.Send(5, interrogation);
    // One answer per object, sequence 0 then 1: object number in bytes 12 and 13, status in 14 and
    // 15, value in 16 to 19, 7 for the int and 01 60 00 00, 1.5, for the float.
    EXPECT_EQ(driver.Next(), (Bytes{2,   5, 0, 0, 0, 0, 17, 0, 20, 16, 0, 16, 0,
                                    100, 0, 1, 0, 0, 0, 7,  0, 0,  0,  0, 0,  0}));
    EXPECT_EQ(driver.Next(), (Bytes{2,   5, 1, 0, 0,    0, 17, 0, 20, 16, 0, 16, 0,
                                    101, 0, 0, 1, 0x60, 0, 0,  0, 0,  0,  0, 0,  0}));

    const Bytes write = {5, 2, 0, 0, 0, 0, 23, 0, 10, 6, 0, 101, 2, 0x50, 0, 0};
    // Station 9's write to object 100 is received but ignored; the driver's write sets object 101
    // to 2.5, which plcsim then reports back to the driver.
    other.Send(5, {5, 9, 0, 0, 0, 0, 23, 0, 10, 6, 0, 100, 0, 0, 0, 1});
    driver.Send(5, write);
    EXPECT_EQ(driver.Next(), (Bytes{2, 5, 0, 0, 0, 0, 5, 0, 12, 8, 0, 101, 2, 0x50, 0, 0, 0, 0}));

    // SIGUSR1 prints the counters without stopping: received 3 for the interrogation and both
    // writes, written 1, sent 3 for two answers and the report.
    plcsim_->Signal(SIGUSR1);
    ASSERT_TRUE(
        OutHas("counters 5: sent 3 acknowledged 0 repeated 0 lost 0 received 3 written 1\n"))
        << Out();
    EXPECT_NE(Log().find("station 5 ignores a telegram not from the driver"), std::string::npos);
    plcsim_->WriteInput("q\n");
    EXPECT_EQ(plcsim_->Finish(kWaitMs), 0);
}

// The test plays the driver sending a file twice: the first transfer meets a chunk that finds no
// receive resource, the second arrives byte for byte.
TEST_F(PlcsimProgram, ReceivesAFileAfterAChunkFailedAtLinkLevel) {
    TestStation driver(2);
    ASSERT_TRUE(driver.Open());
    // Station 5 stores files under "in", and the scenario fails chunk 2 once.
    Start("station 5 b1 driver=2 files=" + (dir_ / "in").string() + "\nfiles fail-chunk 2\n");
    ASSERT_TRUE(
        WaitUntil([&] { return Log().find("station 5 joined b1") != std::string::npos; }, kWaitMs));

    // 13 is odd, so the pattern's bytes repeat only every 256.
    Bytes file(451);  // three chunks, the last one odd
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 13);
    // Chunk n starts at (n - 1) times kFileChunkMax; the last one ends at the file's size and is
    // shorter.
    auto chunk = [&](uint32_t ulChunk) {
        const size_t stStart = (ulChunk - 1) * kFileChunkMax;
        const size_t stEnd = std::min(file.size(), stStart + kFileChunkMax);
        return testing::FileTelegram(
            5,
            testing::DataRecord(ulChunk, static_cast<uint32_t>(stStart),
                                std::span(file).subspan(stStart, stEnd - stStart)),
            2);
    };
    // The record of the station's answer, after the telegram and block headers.
    auto answer = [&]() -> Bytes {
        // An empty result on no telegram or one too short makes the comparison after it fail.
        const std::optional<Bytes> telegram = driver.Next();
        if (!telegram || telegram->size() < 10) return {};
        EXPECT_EQ(Bytes(telegram->begin(), telegram->begin() + 2), (Bytes{2, 5}));
        return Bytes(telegram->begin() + 10, telegram->end());
    };
    const Bytes granted = {1, 0, 0, 0, 12, 0, 2, 0, 0, 0, 24, 0};
    const Bytes headerAccepted = {1, 0, 0, 0, 12, 0, 4, 0, 0, 0, 24, 0};
    const Bytes closeAccepted = {1, 0, 0, 0, 12, 0, 5, 0, 0, 0, 24, 0};
    const Bytes header = testing::FileTelegram(5, testing::HeaderRecord("PLANT.CFG", 451), 2);

    for (int nRun = 0; nRun < 2; ++nRun) {
        // Access is asked for by broadcast, without acknowledge; the grant comes back as a
        // telegram.
        driver.Send(127, testing::FileTelegram(127, testing::AccessRecord(), 2));
        ASSERT_EQ(answer(), granted) << Log();
        // Header and chunks go to SAP 24 with acknowledge, so the link status tells whether a
        // receive resource was there.
        EXPECT_EQ(driver.SendConfirmed(5, 24, header), FDL_LS_OK);
        ASSERT_EQ(answer(), headerAccepted) << Log();
        EXPECT_EQ(driver.SendConfirmed(5, 24, chunk(1)), FDL_LS_OK);
        if (nRun == 0) {  // chunk 2 and its repeat find no resource
            // The repeat fails as well, so chunk 2 of the first transfer is never taken; the
            // second run starts over with access, header and chunk 1.
            EXPECT_EQ(driver.SendConfirmed(5, 24, chunk(2)), FDL_LS_RR);
            EXPECT_EQ(driver.SendConfirmed(5, 24, chunk(2)), FDL_LS_RR);
        }
    }
    EXPECT_EQ(driver.SendConfirmed(5, 24, chunk(2)), FDL_LS_OK);
    EXPECT_EQ(driver.SendConfirmed(5, 24, chunk(3)), FDL_LS_OK);
    // The file appears only with the close.
    EXPECT_FALSE(std::filesystem::exists(dir_ / "in" / "PLANT.CFG"));
    EXPECT_EQ(driver.SendConfirmed(
                  5, 24, testing::FileTelegram(5, testing::CloseRecord("PLANT.CFG", 451, 451), 2)),
              FDL_LS_OK);
    ASSERT_EQ(answer(), closeAccepted) << Log();

    std::ifstream received(dir_ / "in" / "PLANT.CFG", std::ios::binary);
    EXPECT_EQ(Bytes(std::istreambuf_iterator<char>(received), {}), file);
    EXPECT_NE(Log().find("file 5 leaves no receive resource for chunk 2\n"), std::string::npos);
    EXPECT_NE(Log().find("file 5 received PLANT.CFG 451 bytes\n"), std::string::npos) << Log();
    plcsim_->WriteInput("q\n");
    EXPECT_EQ(plcsim_->Finish(kWaitMs), 0);
}

// A scenario error ends with 2 and names file and line.
TEST_F(PlcsimProgram, ErrorsEndWithTheirExitCodes) {
    std::ofstream(dir_ / "bad.txt") << "station 5 b1\nvalue 100 1\n";
    EXPECT_EQ(
        RunToEnd(PLCSIM_EXE, {(dir_ / "bad.txt").string()}, dir_ / "out", dir_ / "err", kWaitMs),
        2);
    EXPECT_EQ(ReadWholeFile(dir_ / "err"), (dir_ / "bad.txt").string() + ":2: no object \"100\"\n");

    // The test holds address 5, so plcsim cannot join and ends with 1.
    TestStation taken(5);
    ASSERT_TRUE(taken.Open());
    std::ofstream(dir_ / "taken.txt") << "station 5 b1\nend\n";
    EXPECT_EQ(
        RunToEnd(PLCSIM_EXE, {(dir_ / "taken.txt").string()}, dir_ / "out", dir_ / "err", kWaitMs),
        1);
    EXPECT_NE(ReadWholeFile(dir_ / "err").find("plcsim: station 5 cannot join bus b1: SCP_open"),
              std::string::npos);
}

TEST_F(PlcsimProgram, HelpAndVersionAnswerOnStandardOutput) {
    ExpectHelpAndVersion(PLCSIM_EXE, "plcsim", "Usage: plcsim ", dir_, {"--help"});
}

}  // namespace
}  // namespace plcsim
