// Busgate as a real process between a private nexad and plcsim's stations on private virtual
// buses: the folder, environment, configuration and processes its end-to-end tests share.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BusgateConfig.h"
#include "PrivateNexad.h"
#include "TempDir.h"
#include "TestProcess.h"

class BusgateProgramTest : public ::testing::Test {
protected:
    static constexpr uint32_t kWaitMs = 20000;
    static constexpr uint8_t kDriver = 2;

    // A fresh folder and environment (UseBusgateEnvironment), and the configuration every test
    // starts from: the driver at kDriver on board A, two PLCs with one SAP each, quick alive
    // telegrams and repeats. A test may call TearDown() and SetUp() to begin again within itself.
    void SetUp() override;
    // Ends plcsim, the driver (SIGTERM, as an operator would) and the server, then the folder.
    void TearDown() override;

    // The bus map: which board letter is which virtual bus.
    void WriteBusMap(const std::string& strLines) const;
    // config_ to Busgate.CFG, then nexad on the project once it answers.
    void StartServer(const std::string& strProject);
    // Busgate with its keys from a pipe, once its console shows strReady.
    void StartDriver(const std::vector<std::string>& vecArgs, const std::string& strReady);
    // plcsim on a scenario; it runs until its `end` step or until it is stopped.
    void StartPlcsim(const std::string& strScenario);

    std::string DriverOut() const { return ReadWholeFile(dir_ / "busgate.out"); }
    std::string PlcLog() const { return ReadWholeFile(dir_ / "plc.log"); }

    std::filesystem::path dir_;
    BusgateConfig config_;
    std::unique_ptr<PrivateNexad> server_;
    std::unique_ptr<TestProcess> driver_;
    std::unique_ptr<TestProcess> plcsim_;

private:
    std::optional<TempDir> tempDir_;
};
