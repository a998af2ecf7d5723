// Cellbridge as a real process between a private nexad and simulated controllers.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "HelpAndVersion.h"
#include "PrivateNexad.h"
#include "TempDir.h"
#include "TestProcess.h"
#include "nexa/nexa.h"
#include "nexa/nexa_operator.h"
#include "quadlib/controller_state.h"

namespace {

// Upper bound of 15 s for every wait on the server, the driver or the simulated controller.
constexpr uint32_t kWaitMs = 15000;

// Stations 3 and 4, and 10..40 for many-station settings. Stack 1 has value objects on cells 1
// to 3 (1.4 is a reference object, 1.6 no CAN type, so neither counts); stack 2 cell 17 has a
// value, a flag object and an error object; stack 3 has a flag object only.
constexpr const char* kProject = R"(NEXA-DO 1
station 3 "Battery room"
station 4 "Other room"
object 1 $SHUTDOWN type=18 format=long value=0
object 300 S1_C1 type=22 format=float station=3 adr=1.1
object 301 S1_C2 type=22 format=float station=3 adr=1.2
object 302 S1_C3 type=22 format=float station=3 adr=1.3 status=5
object 303 S1_C4_REF type=22 format=float station=3 adr=1.4 ref=1
object 304 S1_C6_PLAIN type=3 format=float station=3 adr=1.6
object 310 S2_C17 type=22 format=float station=3 adr=2.17
object 311 S2_C17_FLAGS type=21 format=long station=3 adr=F2.17
object 320 STACK2_ERR type=5 format=long station=3
object 330 S3_FLAGS_ONLY type=21 format=long station=3 adr=F3.1
object 400 OTHER_C1 type=22 format=float station=4 adr=1.5 status=5
)";

// Serves only station 3 on controller 1, polling every 100 ms with no call delay; station 4 of the
// project is not served.
constexpr const char* kSettings = R"([CellbridgeSettings]
ScanCycle=100
CallDelay=0
DoPath=/plant/project
StationNo1=3
PccNo1=1
ErrObj_Sttn3_Stack2=STACK2_ERR
)";

class CellbridgeProgram : public ::testing::Test {
protected:
    // Points the server, the controller simulator (quad::kDirVariable) and TESSERA_DIR at the
    // temporary folder; the driver takes its ini file from TESSERA_DIR. Controller 1 then starts
    // from a fresh state.
    void SetUp() override {
        ASSERT_FALSE(dir_.empty()) << "no temporary folder";
        std::filesystem::create_directories(dir_ / "quad");
        UsePrivateNexa(dir_);
        ::setenv(quad::kDirVariable, (dir_ / "quad").c_str(), 1);
        ::setenv("TESSERA_DIR", dir_.c_str(), 1);
        ASSERT_TRUE(quad::ResetControllerState(quad::ControllerStatePath(dir_ / "quad", 1),
                                               quad::NewControllerState(1)));
    }

    void TearDown() override {
        // The driver is ended before the server it is attached to.
        cellbridge_.reset();
        server_.reset();
    }

    void StartServer(const std::string& project = kProject) {
        server_ = std::make_unique<PrivateNexad>(NEXAD_EXE, dir_, project);
        ASSERT_TRUE(server_->Started());
        ASSERT_TRUE(server_->Answers(kWaitMs)) << server_->Errors();
    }

    void StartCellbridge(const std::string& settings = kSettings) {
        // The settings file must exist before the process starts, because the driver reads it at
        // start-up.
        std::ofstream(dir_ / "Tessera2000.ini") << settings;
        cellbridge_ = std::make_unique<TestProcess>(CELLBRIDGE_EXE, std::vector<std::string>{},
                                                    dir_ / "cb.out", dir_ / "cb.err", true);
        ASSERT_TRUE(cellbridge_->Started());
    }

    std::string Out() const { return ReadWholeFile(dir_ / "cb.out"); }
    std::string Err() const { return ReadWholeFile(dir_ / "cb.err"); }

    bool OutHas(const std::string& text, uint32_t ulTimeoutMs = kWaitMs) const {
        return WaitUntil([&] { return Out().find(text) != std::string::npos; }, ulTimeoutMs);
    }

    static nexa::op::ObjectRow Object(uint16_t usObjNo) {
        std::vector<nexa::op::ObjectRow> rows;
        // The listing must return the requested object itself; otherwise the test fails and an
        // empty row is returned.
        if (nexa::op::ListObjects(usObjNo, 1, rows) != 0 || rows.empty() ||
            rows[0].number != usObjNo) {
            ADD_FAILURE() << "no object " << usObjNo;
            return {};
        }
        return rows[0];
    }

    // The object's value as a long: the long pair of the record, else its float pair.
    static int32_t Value(uint16_t usObjNo) {
        const FVAL value = Object(usObjNo).value;
        for (uint32_t i = 0; i < value.ulCount && i < NEXA_MAX_PAIRS; ++i) {
            if (value.atfPairs[i].ulTag == NEXA_TAG_LONG) {
                return static_cast<int32_t>(value.atfPairs[i].ulData);
            }
        }
        // Without a long pair, the first pair's bits are read as a float and truncated; an empty
        // record gives 0.
        return value.ulCount > 0
                   ? static_cast<int32_t>(std::bit_cast<float>(value.atfPairs[0].ulData))
                   : 0;
    }

    bool ValueBecomes(uint16_t usObjNo, int32_t lValue) const {
        return WaitUntil([&] { return Value(usObjNo) == lValue; }, kWaitMs);
    }

    // Waits until the controller has answered n more cell reads, that is some cycles passed.
    void WaitReads(uint32_t cReads) const {
        const auto path = quad::ControllerStatePath(dir_ / "quad", 1);
        // Counts from the reads the controller had already answered, so earlier cycles do not
        // count.
        const uint32_t ulFrom = quad::LoadControllerState(path)->reads;
        EXPECT_TRUE(WaitUntil(
            [&] { return quad::LoadControllerState(path)->reads >= ulFrom + cReads; }, kWaitMs));
    }

    quad::ControllerState Controller() const {
        return quad::LoadControllerState(quad::ControllerStatePath(dir_ / "quad", 1)).value();
    }

    // quadsim <command> 1 <arguments>: controller 1 is the one the settings name.
    void Quadsim(const std::string& command, std::vector<std::string> args) const {
        args.insert(args.begin(), {command, "1"});
        EXPECT_EQ(RunToEnd(QUADSIM_EXE, args, dir_ / "program.out", dir_ / "program.err", 10000), 0)
            << command;
    }

    TempDir tempDir_{"cellbridge_program_"};
    const std::filesystem::path dir_ = tempDir_.Path();
    std::unique_ptr<PrivateNexad> server_;
    std::unique_ptr<TestProcess> cellbridge_;
};

TEST_F(CellbridgeProgram, PublishesChangedCellsEchoesAcknowledgementsAndEndsOnShutdown) {
    // Cell 1.2 reads -1, the same as a cell's value before its first publication, so object 301 is
    // never updated.
    Quadsim("set", {"1.1=12", "1.2=-1", "1.3=7", "2.17=217"});
    // Sets flag words: 0x5 for cell 2.17, which has a value object, and 0x9 for cell 3.1, whose
    // stack has only a flag object and so is never polled.
    Quadsim("flags", {"2.17=0x5", "3.1=0x9"});
    StartServer();
    StartCellbridge();

    // The first cycle publishes every mapped cell but the one that still reads -1.
    ASSERT_TRUE(ValueBecomes(300, 12)) << Out() << Err();
    // Cell 2.17 is published, and its flag word 5 goes into the flag object.
    ASSERT_TRUE(ValueBecomes(310, 217));
    EXPECT_EQ(Value(311), 5);
    // After more cycles with unchanged values, object 300 still has its single update.
    WaitReads(6);
    EXPECT_EQ(Object(300).updates, 1u);
    EXPECT_EQ(Object(301).updates, 0u);
    EXPECT_EQ(Object(330).updates, 0u);
    EXPECT_NE(Out().find("StackNo 1: MaxCellNo 3"), std::string::npos);
    // Stack 3 has no value object, so its highest cell is 0 and it is not listed.
    EXPECT_EQ(Out().find("StackNo 3:"), std::string::npos);
    EXPECT_EQ(Controller().inits, 1u);
    EXPECT_TRUE(Controller().passive);

    Quadsim("set", {"1.1=13"});
    // A changed cell is picked up by a later cycle as a second update.
    ASSERT_TRUE(ValueBecomes(300, 13));
    EXPECT_EQ(Object(300).updates, 2u);

    // A failing stack: 32768 for its cells once, its error number in the error object.
    Quadsim("fail", {"2", "117"});
    ASSERT_TRUE(ValueBecomes(310, 32768));
    ASSERT_TRUE(ValueBecomes(320, 117));
    EXPECT_EQ(Value(311), 0);  // no flag word came with the failed read
    // The failed value is published only once, however many reads follow.
    const uint32_t cUpdates = Object(310).updates;
    WaitReads(6);
    EXPECT_EQ(Object(310).updates, cUpdates);
    Quadsim("recover", {"2"});
    // After recovery the good value differs from 0x8000 and is published again.
    ASSERT_TRUE(ValueBecomes(310, 217));
    EXPECT_EQ(Value(320), 117);  // the error object keeps the last error

    // An acknowledgement from the operator comes back as a status change; one for a station
    // the driver does not serve changes nothing.
    EXPECT_EQ(RunToEnd(NEXA_EXE, {"ack", "302"}, dir_ / "program.out", dir_ / "program.err", 10000),
              0);
    // The acknowledgement of object 302, which started with status 5, comes back as status 0.
    ASSERT_TRUE(WaitUntil([] { return Object(302).status == 0; }, kWaitMs)) << Out();
    // An acknowledgement entry for object 400 of station 4, which the driver does not serve.
    const ACKNENTRY foreign = {400, 4};
    ASSERT_EQ(nexa::op::WriteMessage({"Cellbridge", -1}, false, 9, 1, 0, true,
                                     {reinterpret_cast<const uint8_t*>(&foreign), sizeof foreign}),
              0);
    ASSERT_TRUE(OutHas("DoDrvSetStatusEx ObjNo 302"));
    // Lets some cycles pass, so that a wrong echo for object 400 would have shown up.
    WaitReads(4);
    EXPECT_EQ(Object(400).status, 5u);
    EXPECT_EQ(Out().find("DoDrvSetStatusEx ObjNo 400"), std::string::npos);

    // "$SHUTDOWN" = 1 set by another driver ends Cellbridge, which releases its controller.
    const uint16_t ausNone[] = {0};
    // A second driver connects without stations and sets $SHUTDOWN (object 1) to 1.
    ASSERT_EQ(DosvConnectDrvEx("CbTest", "", ausNone, 0), 0);
    ASSERT_EQ(DoDrvSetLongValueExByObjnoHelper(1, 1, 2461024, 0), 0);
    // An orderly end exits with 0, logs the shutdown and releases controller 1 exactly once.
    EXPECT_EQ(cellbridge_->Finish(kWaitMs), 0) << Out() << Err();
    EXPECT_NE(Out().find("\nShutdown = true"), std::string::npos);
    EXPECT_NE(Out().find("\n\nExit Can2Ts"), std::string::npos);
    EXPECT_EQ(Controller().exits, 1u);
}

TEST_F(CellbridgeProgram, EscAndTheStopSignalsEndTheDriverTheSameOrderlyWay) {
    StartServer();
    // 0 stands for an Esc written to the driver's input; the other two are sent as signals.
    for (int nWay : {0, SIGTERM, SIGINT}) {
        // Each of the three ways of ending must add exactly one Exit to the controller's count.
        const uint32_t cExits = Controller().exits;
        StartCellbridge();
        ASSERT_TRUE(OutHas("Start PollCells")) << Out() << Err();
        if (nWay == 0) {
            cellbridge_->WriteInput("\x1b");
        } else {
            cellbridge_->Signal(nWay);
        }
        EXPECT_EQ(cellbridge_->Finish(kWaitMs), 0) << nWay << Err();
        EXPECT_EQ(Controller().exits, cExits + 1) << nWay;
        EXPECT_NE(Out().find("\n\nExit Can2Ts\n\nExit"), std::string::npos) << nWay;
    }
    // The server's log must show each end as an orderly detach, never as a lost connection.
    const std::string strLog = ReadWholeFile(dir_ / "nexad.err");
    EXPECT_NE(strLog.find("driver Cellbridge detached"), std::string::npos) << strLog;
    EXPECT_EQ(strLog.find("lost its connection"), std::string::npos) << strLog;
}

TEST_F(CellbridgeProgram, SettingsErrorsAreReportedAndTheDriverGoesOn) {
    StartServer();
    // A missing DoPath and a first pair without a PccNo are both internal errors. Each is reported
    // on stderr together with the ini path, and polling still starts afterwards.
    const std::pair<const char*, const char*> cases[] = {
        {"[CellbridgeSettings]\nScanCycle=100\nStationNo1=3\nPccNo1=1\n",
         "No valid DoPath found in Tessera2000.ini"},
        {"[CellbridgeSettings]\nScanCycle=100\nDoPath=/p\nStationNo1=3\n",
         "No valid StationNo / PccNo found in Tessera2000.ini"},
    };
    for (const auto& [pszSettings, pszMessage] : cases) {
        StartCellbridge(pszSettings);
        ASSERT_TRUE(OutHas("Start PollCells")) << Out() << Err();
        EXPECT_NE(Err().find(std::string("An internal error occurred! Message:") + pszMessage +
                             "\nFile CanClasses Line "),
                  std::string::npos)
            << Err();
        EXPECT_NE(Err().find("in section [CellbridgeSettings] of " +
                             (dir_ / "Tessera2000.ini").string() + "\n"),
                  std::string::npos)
            << Err();
        cellbridge_->Signal(SIGTERM);
        EXPECT_EQ(cellbridge_->Finish(kWaitMs), 0);
    }
    // Neither settings file yields a station, so no controller is ever initialised.
    EXPECT_EQ(Controller().inits, 0u);
}

TEST_F(CellbridgeProgram, MoreThanThirtyStationsAreCutWithAWarning) {
    std::string project = kProject;
    std::string settings = "[CellbridgeSettings]\nDoPath=/p\n";
    // Adds 31 stations, 10..40, all on controller 9, which the simulator does not have.
    for (int n = 1; n <= 31; ++n) {
        project += "station " + std::to_string(n + 9) + " \"Room\"\n";
        settings += "StationNo" + std::to_string(n) + "=" + std::to_string(n + 9) + "\nPccNo" +
                    std::to_string(n) + "=9\n";
    }
    StartServer(project);
    StartCellbridge(settings);
    // Controller 9 does not exist: the first Init ends the driver.
    EXPECT_EQ(cellbridge_->Finish(kWaitMs), 1);
    // Only 30 stations are kept and the warning goes to stderr, before the first Init fails with
    // error 1.
    EXPECT_NE(Out().find("stations 30"), std::string::npos);
    EXPECT_NE(Err().find("Warning: Number of stations exceeds 32, skipping futher stations"),
              std::string::npos)
        << Err();
    EXPECT_NE(Err().find("An error occurred during m_pDll->Init(m_rStations[l].GetPccNo())! "
                         "ErrorNo 1\nFile CanClasses Line "),
              std::string::npos)
        << Err();
}

TEST_F(CellbridgeProgram, NoServerIsAFatalErrorWithExitCodeOne) {
    // No server was started, so connecting fails with -1. The driver explains how to start one and
    // exits with 1 without initialising the controller.
    StartCellbridge();
    EXPECT_EQ(cellbridge_->Finish(kWaitMs), 1);
    EXPECT_NE(Err().find("An error occurred during DosvConnectDrvEx(_T(\"Cellbridge\"), "
                         "m_pSettings->GetDoPath(), ausStations, 0)! ErrorNo -1\n"
                         "File CanClasses Line "),
              std::string::npos)
        << Err();
    EXPECT_NE(Err().find("Cellbridge: no process-data server runs (socket folder " + dir_.string()),
              std::string::npos)
        << Err();
    EXPECT_NE(Err().find("'nexa start PROJECT.do'"), std::string::npos);
    EXPECT_EQ(Controller().inits, 0u);
}

TEST_F(CellbridgeProgram, HelpAndVersionOfCellbridgeAndQuadsim) {
    // Both executables must answer --help and --version.
    ExpectHelpAndVersion(CELLBRIDGE_EXE, "Cellbridge", "usage: Cellbridge\n", dir_);
    ExpectHelpAndVersion(QUADSIM_EXE, "quadsim", "Usage: quadsim ", dir_);
}

}  // namespace
