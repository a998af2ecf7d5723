// Busgate as a real process: configuration faults, the single instance, /R, /G, /?, the
// write-back of a server path; busgate-config's round trip. A private nexad and virtual bus.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "BusgateConfig.h"
#include "BusgateConfigFile.h"
#include "BusgateTestEnvironment.h"
#include "HelpAndVersion.h"
#include "PrivateNexad.h"
#include "TempDir.h"
#include "TestProcess.h"

namespace {

// Upper bound for each wait here: the server's first answer, the first instance's queue message,
// the write-back polls, and short runs and Finish(); Run() uses its own limit of 90000 ms.
constexpr uint32_t kWaitMs = 15000;
// Console outputs checked here start with this banner, on success and on failure alike; only
// --version leaves it out. Texts are compared byte for byte, \n\r pairs included.
constexpr const char* kBanner = "\n\rFDL to Tessera v1.4.2";

// Project for the private nexad: station 7 with objects 700 and 701, whose value 1234 and status 5
// the /G requests read back through the running driver.
constexpr const char* kProject = R"(NEXA-DO 1
station 7 "Mixing plant"
object 700 MX_LEVEL type=2 format=long station=7 value=1234
object 701 MX_TEMP type=3 format=status station=7 status=5
)";

// The fatal sequence of a fault found before anything was started.
std::string Fatal(const std::string& strText) {
    // Outputs are compared whole, so the fault text sits exactly between the failure line and the
    // termination lines. A caller's text brings its own leading \n\r or none, as /R's "\n\rdriver
    // not running" shows.
    return std::string(kBanner) + "\n\r*** Installation failed ***" + strText +
           "\n\r\n\r*** FDL termination (1) please wait  ***\n\r- closing queue ";
}

// Each test gets its own folder, environment and a configuration that is valid as set up. Tests
// change config_ fields before WriteConfig().
class BusgateProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // Without a folder every path below would fall back to the working directory, so the test
        // stops here.
        ASSERT_FALSE(dir_.empty()) << "no temporary folder";
        UseBusgateEnvironment(dir_);
        // The bus map names only board A's bus; board B has no line, which the dropped-card test
        // relies on.
        std::ofstream(dir_ / "linkcore.conf") << "/CP_L2_1:/FLC bus1 2\n";
        config_.OwnAddress = 2;
        config_.BoardLetter[0] = 'A';
        config_.AliveInterval = 2;
        config_.MaxRepeat = 3;
        config_.RepeatDelay = 100;
        config_.PlcCount = 1;
        config_.SapsPerPlc = 1;
        // Server station 7 maps to bus address 5, and the station list holds that address as its
        // one entry, matching PlcCount 1.
        config_.StationAddress[7] = 5;
        config_.StationList[0] = 5;
        // Starts as "plant"; the write-back test passes "newplant" on the command line and polls
        // the file until that path replaces it.
        std::strcpy(config_.ServerPath, "plant");
    }

    // The first instance is released before the server it attaches to.
    void TearDown() override {
        first_.reset();
        server_.reset();
    }

    // Tests that expect a missing file never call this. Each call rewrites the file, so a loop may
    // change config_ between runs.
    void WriteConfig() { ASSERT_EQ(WriteBusgateConfigFile(dir_ / "Busgate.CFG", config_), 0); }

    void StartServer() {
        // Every test that starts the driver needs nexad answering first; a failure prints the
        // server's error output.
        server_ = std::make_unique<PrivateNexad>(NEXAD_EXE, dir_, kProject);
        ASSERT_TRUE(server_->Answers(kWaitMs)) << server_->Errors();
    }

    // The first instance, running until it is stopped.
    void StartFirst(const std::vector<std::string>& vecArgs = {}) {
        first_ = std::make_unique<TestProcess>(BUSGATE_EXE, vecArgs, dir_ / "first.out",
                                               dir_ / "first.err", true);
        ASSERT_TRUE(first_->Started());
        // Readiness is the console showing the queue as created; requests and read-backs below
        // wait for this point.
        ASSERT_TRUE(WaitUntil(
            [&] { return FirstOut().find("Queue BUSGATE created") != std::string::npos; }, kWaitMs))
            << FirstOut();
    }

    // Read afresh on each call, so polls see output written since the last one.
    std::string FirstOut() const { return ReadWholeFile(dir_ / "first.out"); }

    // Runs a Busgate to its end; its exit code, with its output in strOut.
    int Run(const std::vector<std::string>& vecArgs, std::string& strOut) {
        // Every run reuses run.out and run.err, so strOut and run.err hold only the latest run's
        // output.
        const int nCode = RunToEnd(BUSGATE_EXE, vecArgs, dir_ / "run.out", dir_ / "run.err", 90000);
        strOut = ReadWholeFile(dir_ / "run.out");
        return nCode;
    }

    TempDir tempDir_{"busgate_frame_"};
    const std::filesystem::path dir_ = tempDir_.Path();
    BusgateConfig config_;
    std::unique_ptr<PrivateNexad> server_;
    std::unique_ptr<TestProcess> first_;
};

// Each case rewrites the file and expects exit code 1 with the full fatal output. Addresses 0 and
// 128 both count as not specified; board letter C, or none, is a wrong file.
TEST_F(BusgateProgram, ConfigurationFaultsAreFatalWithTheirTexts) {
    struct Case {
        uint16_t usAddress;
        char chBus0, chBus1;
        std::string strText;
    };
    const Case aCases[] = {
        {0, 'A', 0, "bus station address not specified"},
        {128, 'A', 0, "bus station address not specified"},
        {2, 'C', 0, "wrong configuration file"},
        {2, 0, 0, "wrong configuration file"},
    };
    for (const Case& c : aCases) {
        config_.OwnAddress = c.usAddress;
        config_.BoardLetter[0] = c.chBus0;
        config_.BoardLetter[1] = c.chBus1;
        WriteConfig();
        std::string strOut;
        EXPECT_EQ(Run({}, strOut), 1) << c.strText;
        EXPECT_EQ(strOut, Fatal(c.strText));
    }
}

// No WriteConfig() here, so the default Busgate.CFG is absent and its full path appears in the
// text. /C names another file, whose fault also reaches stderr with the system's reason.
TEST_F(BusgateProgram, MissingConfigurationFileNamesItsPath) {
    std::string strOut;
    EXPECT_EQ(Run({}, strOut), 1);
    EXPECT_EQ(strOut, Fatal("cannot open file " + (dir_ / "Busgate.CFG").string()));
    const std::string strOther = (dir_ / "other.cfg").string();
    EXPECT_EQ(Run({"/C" + strOther}, strOut), 1);
    EXPECT_EQ(strOut, Fatal("cannot open file " + strOther));
    EXPECT_NE(ReadWholeFile(dir_ / "run.err")
                  .find("Busgate: cannot read the configuration " + strOther +
                        ": No such file or directory\n"),
              std::string::npos)
        << ReadWholeFile(dir_ / "run.err");
}

TEST_F(BusgateProgram, BusgateConfigAnswersHelpAndVersion) {
    ExpectHelpAndVersion(BUSGATE_CONFIG_EXE, "busgate-config", "usage: busgate-config show FILE\n",
                         dir_, {"--help"});
}

// --version writes one line: it starts with the suite name, and its only newline is its last
// character.
TEST_F(BusgateProgram, VersionStandsAloneBeforeTheBanner) {
    const ProgramRun run = RunAndCapture(BUSGATE_EXE, {"--version"}, dir_, kWaitMs);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out.rfind("Busgate (TESSERA suite) ", 0), 0u) << run.out;
    EXPECT_EQ(run.out.find('\n'), run.out.size() - 1) << run.out;
}

// Exit code 2 separates an unknown option from the fatal faults, which end with 1.
TEST_F(BusgateProgram, WrongOptionIsRefusedWithExitCode2) {
    const int nCode = RunToEnd(BUSGATE_EXE, {"/Q"}, dir_ / "run.out", dir_ / "run.err", kWaitMs);
    EXPECT_EQ(nCode, 2);
    EXPECT_NE(ReadWholeFile(dir_ / "run.err").find("unknown option /Q"), std::string::npos);
}

constexpr const char* kKeyList =
    "\nkeyfunctions (if selected) in debug session"
    "\n  '?'       display information       esc       end session"
    "\n  '1'       toggle view bus 1         '2'       toggle view bus 2"
    "\n  'r'       toggle recording          's'       toggle short/long tele"
    "\n  F2        toggle view alife tele"
    "\n  F5        toggle view send tele     F6        toggle view receive tele"
    "\n  F9        toggle on/off"
    "\n  ctrl-Fn   view only one station     'c'       view all stations"
    "\n             (F1=station1, etc.)\n\n";

// No driver runs here. /?, /V7 and /H report and end with 0, and /V7's 7 lies outside 1 to 2. /R
// fails with 1 because there is nothing to remove.
TEST_F(BusgateProgram, RunInfoVersionAndHelpWithoutARunningDriver) {
    std::string strOut;
    EXPECT_EQ(Run({"/?"}, strOut), 0);
    EXPECT_EQ(strOut, std::string(kBanner) + "\n\rdriver not running");
    EXPECT_EQ(Run({"/V7"}, strOut), 0);
    EXPECT_EQ(strOut, std::string(kBanner) +
                          "\n\rInvalid version no parameter /Vn (valid values are 1 - 2)!");
    EXPECT_EQ(Run({"/H"}, strOut), 0);
    EXPECT_EQ(strOut, std::string(kBanner) +
                          "\nCalling syntax: BUSGATE [options]\n"
                          "\n   possible options "
                          "\n   /?       run info                   /D       debug option on"
                          "\n   /Fxxxx   recording filename         /H       help screen (n=1 or 2)"
                          "\n   /R       remove running driver      /T       timestamp on\n"
                          "\n   example: BUSGATE /D /T /Fdatalog.001" +
                          kKeyList);
    // /H2 shows the key list alone, without the calling syntax that /H prints before it.
    EXPECT_EQ(Run({"/H2"}, strOut), 0);
    EXPECT_EQ(strOut, std::string(kBanner) + kKeyList);
    EXPECT_EQ(Run({"/R"}, strOut), 1);
    EXPECT_EQ(strOut, Fatal("\n\rdriver not running"));
}

TEST_F(BusgateProgram, SecondInstanceLeavesTheFirstRunningAndServesItsRequests) {
    WriteConfig();
    StartServer();
    StartFirst();

    std::string strOut;
    // A second plain start fails with the already-running fault, while the first instance goes on
    // serving the requests below.
    EXPECT_EQ(Run({}, strOut), 1);
    EXPECT_EQ(strOut, Fatal("driver already running (BUSGATE)"));
    EXPECT_EQ(Run({"/?"}, strOut), 0);
    EXPECT_EQ(strOut, std::string(kBanner) + "\n\rdriver is running");

    // 700 is 02bc in hex, and the project's value 1234 shows as 000004d2.
    EXPECT_EQ(Run({"/G700"}, strOut), 0);
    EXPECT_EQ(strOut, std::string(kBanner) +
                          "\n\r ObjNo: 00700  02bc   State: 00000000    Val:   000004d2 \n\r");
    // With + the listing runs from 699 up to 721 and stops before 722: 23 objects. 701 shows the
    // project's status 5 as its state.
    EXPECT_EQ(Run({"/G699+"}, strOut), 0);
    for (const char* pszObject :
         {"ObjNo: 00699  02bb", "ObjNo: 00701  02bd   State: 00000005 ", "ObjNo: 00721  02d1"}) {
        EXPECT_NE(strOut.find(pszObject), std::string::npos) << pszObject << "\n" << strOut;
    }
    EXPECT_EQ(strOut.find("ObjNo: 00722"), std::string::npos);

    // Lower-case /r also ends the driver; the first instance then exits with 0 and logs its
    // disconnect.
    EXPECT_EQ(Run({"/r"}, strOut), 0);
    EXPECT_EQ(strOut, std::string(kBanner) + "\n\rsend termination message to driver");
    EXPECT_EQ(first_->Finish(kWaitMs), 0);
    const std::string strFirst = FirstOut();
    EXPECT_NE(strFirst.find("\n\rreceived termination message"), std::string::npos) << strFirst;
    EXPECT_NE(strFirst.find("\n\r- disconnecting from data object server (0)"), std::string::npos);
}

TEST_F(BusgateProgram, ServerPathOfTheCommandLineIsWrittenBack) {
    // RepeatDelay 3 lies outside the 10 to 500 that busgate-config's write accepts; the check
    // below expects it unchanged after the driver's write-back.
    config_.RepeatDelay = 3;
    WriteConfig();
    StartServer();
    StartFirst({"newplant"});
    BusgateConfig back;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return ReadBusgateConfigFile(dir_ / "Busgate.CFG", back) &&
                   std::strcmp(back.ServerPath, "newplant") == 0;
        },
        kWaitMs));
    // Only what the driver learnt is written: cut and derived values stay as they were.
    EXPECT_EQ(back.RepeatDelay, 3);
    EXPECT_EQ(back.MaxRepeat, 3);
    // This instance is ended through END on its piped input, not by /R or a signal.
    first_->WriteInput("END\n");
    EXPECT_EQ(first_->Finish(kWaitMs), 0);
}

TEST_F(BusgateProgram, BusCardThatCannotOpenIsDroppedAndWrittenBack) {
    // Board B has no line in the bus map, so its card cannot be opened; the file is expected back
    // with only A and the new-configuration notice.
    config_.BoardLetter[1] = 'B';
    WriteConfig();
    StartServer();
    StartFirst();
    BusgateConfig back;
    ASSERT_TRUE(WaitUntil(
        [&] {
            return ReadBusgateConfigFile(dir_ / "Busgate.CFG", back) && back.BoardLetter[1] == 0;
        },
        kWaitMs));
    EXPECT_EQ(back.BoardLetter[0], 'A');
    EXPECT_NE(FirstOut().find("\n\r!!! New configuration (L2-address = 2) !!!"), std::string::npos);
    // SIGTERM also ends the driver with exit code 0.
    first_->Signal(SIGTERM);
    EXPECT_EQ(first_->Finish(kWaitMs), 0);
}

// write, show, then write the shown text again: b.CFG must equal a.CFG byte for byte and have the
// fixed configuration size.
TEST_F(BusgateProgram, BusgateConfigShowThenWriteGivesTheSameBytes) {
    const std::string strText =
        "OwnAddress = 2\nBoardLetter.0 = A\nRepeatDelay = 100\nAliveInterval = 2\n"
        "station.7 = 5\nplcs = 5\nSapsPerPlc = 1\nServerPath = plant\n";
    std::ofstream(dir_ / "in.txt") << strText;
    ASSERT_EQ(RunToEnd(BUSGATE_CONFIG_EXE,
                       {"write", (dir_ / "a.CFG").string(), (dir_ / "in.txt").string()},
                       dir_ / "w.out", dir_ / "w.err", kWaitMs),
              0)
        << ReadWholeFile(dir_ / "w.err");
    ASSERT_EQ(RunToEnd(BUSGATE_CONFIG_EXE, {"show", (dir_ / "a.CFG").string()}, dir_ / "shown.txt",
                       dir_ / "s.err", kWaitMs),
              0);
    ASSERT_EQ(RunToEnd(BUSGATE_CONFIG_EXE,
                       {"write", (dir_ / "b.CFG").string(), (dir_ / "shown.txt").string()},
                       dir_ / "w.out", dir_ / "w.err", kWaitMs),
              0);
    EXPECT_EQ(ReadWholeFile(dir_ / "a.CFG"), ReadWholeFile(dir_ / "b.CFG"));
    EXPECT_EQ(ReadWholeFile(dir_ / "a.CFG").size(), kBusgateConfigSize);

    std::ofstream(dir_ / "bad.txt") << "OwnAddress = 2\nRepeatDelay = 9\n";
    EXPECT_EQ(RunToEnd(BUSGATE_CONFIG_EXE,
                       {"write", (dir_ / "c.CFG").string(), (dir_ / "bad.txt").string()},
                       dir_ / "w.out", dir_ / "w.err", kWaitMs),
              2);
    EXPECT_EQ(ReadWholeFile(dir_ / "w.err"),
              "2: RepeatDelay must be a number from 10 to 500, not \"9\"\n");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "c.CFG"));
}

}  // namespace
