/*
 * Implements the shared end-to-end fixture. SetUp() makes the folder and a base configuration.
 * StartServer(), StartDriver() and StartPlcsim() write their files and launch nexad, Busgate and
 * plcsim, in that order. TearDown() releases them in the reverse order and removes the folder
 * last.
 */
#include "BusgateProgramTest.h"

#include <signal.h>

#include <fstream>

#include "BusgateConfigFile.h"
#include "BusgateTestEnvironment.h"

void BusgateProgramTest::SetUp() {
    // The folder is made here rather than by a member initialiser, so a test that calls TearDown()
    // and then SetUp() gets a fresh folder mid-test; emplace replaces any folder still held.
    tempDir_.emplace("busgate_program_");
    dir_ = tempDir_->Path();
    ASSERT_FALSE(dir_.empty()) << "no temporary folder";
    UseBusgateEnvironment(dir_);
    config_.OwnAddress = kDriver;
    config_.BoardLetter[0] = 'A';
    config_.AliveInterval = 1;
    config_.MaxRepeat = 3;
    config_.RepeatDelay = 50;
    config_.PlcCount = 2;
    config_.SapsPerPlc = 1;
    config_.ReceiveRingSize = 65536;
    config_.TransmitRingSize = 65536;
}

void BusgateProgramTest::TearDown() {
    plcsim_.reset();
    // Only a driver still held is signalled and given 15000 ms to finish; a test that already
    // released driver_ skips this.
    if (driver_) {
        driver_->Signal(SIGTERM);
        driver_->Finish(15000);
        driver_.reset();
    }
    server_.reset();
    // The folder goes last, after every process writing into it has been released.
    tempDir_.reset();
}

void BusgateProgramTest::WriteBusMap(const std::string& strLines) const {
    std::ofstream(dir_ / "linkcore.conf") << strLines;
}

void BusgateProgramTest::StartServer(const std::string& strProject) {
    // Busgate.CFG is written from config_ at this point, so a test must change config_ before
    // calling StartServer().
    ASSERT_EQ(WriteBusgateConfigFile(dir_ / "Busgate.CFG", config_), 0);
    server_ = std::make_unique<PrivateNexad>(NEXAD_EXE, dir_, strProject);
    ASSERT_TRUE(server_->Answers(kWaitMs)) << server_->Errors();
}

void BusgateProgramTest::StartDriver(const std::vector<std::string>& vecArgs,
                                     const std::string& strReady) {
    driver_ = std::make_unique<TestProcess>(BUSGATE_EXE, vecArgs, dir_ / "busgate.out",
                                            dir_ / "busgate.err", true);
    ASSERT_TRUE(driver_->Started());
    // Ready means the console text strReady has appeared; the file is read afresh on each poll
    // until kWaitMs runs out.
    ASSERT_TRUE(WaitUntil([&] { return DriverOut().find(strReady) != std::string::npos; }, kWaitMs))
        << DriverOut();
}

void BusgateProgramTest::StartPlcsim(const std::string& strScenario) {
    // The scenario file is overwritten on each call, so a second StartPlcsim() runs only its own
    // scenario.
    std::ofstream(dir_ / "plc.scn") << strScenario;
    plcsim_ = std::make_unique<TestProcess>(
        PLCSIM_EXE,
        std::vector<std::string>{"--log", (dir_ / "plc.log").string(), (dir_ / "plc.scn").string()},
        dir_ / "plc.out", dir_ / "plc.err", true);
    ASSERT_TRUE(plcsim_->Started());
}
