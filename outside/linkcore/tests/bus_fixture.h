// A private bus for each test: FDLBUS_DIR and LINKCORE_CONF point into a fresh temporary folder,
// and the stations a test opens are closed when it ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TempDir.h"
#include "request_block.h"

class BusTest : public TempDirTest {
protected:
    static constexpr const char* kBus = "bus1";

    void SetUp() override;
    void TearDown() override;

    // Opens "fdl:bus1:<address>" and keeps the handle for closing.
    int OpenStation(uint8_t address);
    int OpenName(const std::string& name);
    std::filesystem::path BusFolder() const { return dir_ / "bus" / kBus; }

    // Sends the block; fails the test when the library refuses it.
    void Send(int handle, linkcore::RequestBlock block);
    // The next block within the time, or nothing.
    std::optional<linkcore::RequestBlock> Receive(int handle, uint16_t usTimeoutMs = 2000);
    // Activates the SAP (taking its confirmation) and arms cResources receive resources on it.
    void Listen(int handle, uint8_t sap, uint32_t cResources);
    // Sends and returns the confirmation's link status.
    uint16_t SendDataStatus(int handle, const linkcore::RequestBlock& block);

    std::vector<int> handles_;
};

// Request blocks built as the driver builds them.
linkcore::RequestBlock ServiceBlock(uint16_t usService, uint8_t sap);
linkcore::RequestBlock SendDataBlock(uint16_t usService, uint8_t station, uint8_t ssap,
                                     uint8_t dsap, std::string_view svTelegram);
// The telegram an indication carries, found the way the driver finds it.
std::string IndicationTelegram(const linkcore::RequestBlock& block);
