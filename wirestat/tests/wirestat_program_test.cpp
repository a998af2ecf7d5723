// The program on a replayed capture file: start-up texts, a report after a shortened period,
// the last partial period and the closed log on SIGTERM, and the errors a user can meet.
#include <csignal>
#include <fstream>

#include "HelpAndVersion.h"
#include "TempDir.h"
#include "TestProcess.h"
#include "capture_writer.h"
#include "demo_traffic.h"

namespace {

class WirestatProgram : public TempDirTest {
protected:
    // Wirestat in the test folder with the given environment additions.
    std::unique_ptr<TestProcess> Start(const std::vector<std::string>& env) {
        std::vector<std::string> args = {"-C", dir_.string(), "env"};
        args.insert(args.end(), env.begin(), env.end());
        args.push_back(WIRESTAT_EXE);
        return std::make_unique<TestProcess>("/usr/bin/env", args, dir_ / "out.txt",
                                             dir_ / "err.txt");
    }

    // Two seconds of the TCP transfer of wirestat-capgen's demonstration, written here.
    std::string WriteCapture() {
        const auto file = dir_ / "traffic.pcap";
        CaptureWriter writer(file);
        for (int64_t s = 0; s < 2; ++s) {
            for (int i = 0; i < kDemoTcpFramesPerSecond; ++i) {
                writer.Write(kDemoTcp, kDemoStartSecond + s, i * 2000);
            }
        }
        return file.string();
    }
};

TEST_F(WirestatProgram, ReportsAReplayedCaptureEachPeriodAndAtTheEnd) {
    std::ofstream(dir_ / "Wirestat.ini") << "[Settings]\r\nDefault_MbpsLinkSpeed=10\r\n";
    const std::string capture = WriteCapture();
    auto process = Start({"WIRESTAT_REPLAY=" + capture, "WIRESTAT_PERIOD_SECONDS=2"});
    ASSERT_TRUE(process->Started());
    ASSERT_TRUE(WaitUntil([&] {
        return ReadWholeFile(dir_ / "Wirestat.log").find("    TCP: ") != std::string::npos;
    }));
    process->Signal(SIGTERM);
    ASSERT_EQ(process->Finish(10000), 0);

    const std::string log = ReadWholeFile(dir_ / "Wirestat.log");
    EXPECT_EQ(log.rfind("===BOF===\r\n1. " + capture + " (capture file) (10 Mbps)\r\n\r\n", 0), 0u)
        << log;
    // 500 frames of 1,514 bytes a second are 5.8 Mbit/s (the seconds of the replay and of the
    // monitor need not line up), far above 1 % of 10 Mbit/s.
    EXPECT_NE(log.find("(Mbit/s) min=5."), std::string::npos) << log;
    EXPECT_NE(log.find("    TCP: 192.168.10.21:49152 -> 192.168.10.5:445  (Mbit/s) min="),
              std::string::npos)
        << log;
    EXPECT_EQ(log.substr(log.size() - 11), "===EOF===\r\n");
    EXPECT_EQ(ReadWholeFile(dir_ / "out.txt").rfind("TESSERA (R) Ethernet Monitor\n", 0), 0u);
}

TEST_F(WirestatProgram, BadSettingsOfTheRunEndWithAMessage) {
    struct Case {
        std::vector<std::string> env;
        int nExit;
        const char* pszMessage;
    };
    const Case cases[] = {
        {{"WIRESTAT_PERIOD_SECONDS=0"}, 2, "WIRESTAT_PERIOD_SECONDS must be a whole number"},
        {{"WIRESTAT_PERIOD_SECONDS=5s"}, 2, "WIRESTAT_PERIOD_SECONDS must be a whole number"},
        {{"WIRESTAT_REPLAY=" + (dir_ / "missing.pcap").string()}, 1, "missing.pcap: "},
    };
    for (const Case& c : cases) {
        auto process = Start(c.env);
        EXPECT_EQ(process->Finish(10000), c.nExit);
        EXPECT_NE(ReadWholeFile(dir_ / "err.txt").find(c.pszMessage), std::string::npos)
            << ReadWholeFile(dir_ / "err.txt");
    }
}

TEST_F(WirestatProgram, HelpAndVersionAnswerWithoutStarting) {
    ExpectHelpAndVersion(WIRESTAT_EXE, "Wirestat", "usage: Wirestat\n", dir_);
    ExpectHelpAndVersion(CAPGEN_EXE, "wirestat-capgen", "usage: wirestat-capgen ", dir_);
    EXPECT_FALSE(std::filesystem::exists(dir_ / "Wirestat.log"));
}

}  // namespace
