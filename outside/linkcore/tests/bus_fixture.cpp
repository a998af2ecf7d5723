/*
 * Implements the BusTest helpers. SetUp points FDLBUS_DIR and LINKCORE_CONF into the test's
 * temporary folder before any station opens. Every handle opened through OpenName is recorded and
 * closed in TearDown. The free functions build request blocks with the same length arithmetic the
 * library checks, and locate the telegram inside an indication.
 */
#include "bus_fixture.h"

#include <stdlib.h>

#include <algorithm>

#include "linkcore/linkcore.h"

void BusTest::SetUp() {
    // The environment is left untouched when the temporary folder could not be made.
    ASSERT_NO_FATAL_FAILURE(TempDirTest::SetUp());
    ::setenv("FDLBUS_DIR", (dir_ / "bus").c_str(), 1);
    ::setenv("LINKCORE_CONF", (dir_ / "linkcore.conf").c_str(), 1);
}

void BusTest::TearDown() {
    // SCP_close results are ignored, so a handle the test already closed just fails quietly here.
    for (const int handle : handles_) SCP_close(handle);
}

int BusTest::OpenStation(uint8_t address) {
    return OpenName("fdl:" + std::string(kBus) + ":" + std::to_string(address));
}

int BusTest::OpenName(const std::string& name) {
    const int handle = SCP_open(name.c_str());
    if (handle >= 0) handles_.push_back(handle);
    return handle;
}

void BusTest::Send(int handle, linkcore::RequestBlock block) {
    ASSERT_EQ(SCP_send(handle, FDL_RB_SIZE, block.data()), 0) << SCP_get_errno();
}

std::optional<linkcore::RequestBlock> BusTest::Receive(int handle, uint16_t usTimeoutMs) {
    linkcore::RequestBlock block{};
    uint16_t usLength = 0;
    if (SCP_receive(handle, usTimeoutMs, &usLength, FDL_RB_SIZE, block.data()) != 0) {
        ADD_FAILURE() << "SCP_receive failed with " << SCP_get_errno();
        return std::nullopt;
    }
    // A zero length means the timeout ran out with nothing waiting.
    if (usLength == 0) return std::nullopt;
    EXPECT_EQ(usLength, FDL_RB_SIZE);
    return block;
}

void BusTest::Listen(int handle, uint8_t sap, uint32_t cResources) {
    Send(handle, ServiceBlock(FDL_SAP_ACTIVATE, sap));
    const auto confirmation = Receive(handle);
    ASSERT_TRUE(confirmation);
    EXPECT_EQ((*confirmation)[FDL_RB_OPCODE], FDL_OPCODE_CONFIRMATION);
    EXPECT_EQ(FdlGet16(confirmation->data(), FDL_RB_LINK_STATUS), FDL_LS_OK);
    for (uint32_t i = 0; i < cResources; ++i) {
        Send(handle, ServiceBlock(FDL_AWAIT_INDICATION, sap));
    }
}

uint16_t BusTest::SendDataStatus(int handle, const linkcore::RequestBlock& block) {
    Send(handle, block);
    const auto confirmation = Receive(handle);
    if (!confirmation) {
        ADD_FAILURE() << "no confirmation";
        // 0xFFFF is a status no test expects, so a missing confirmation also fails the status
        // comparison.
        return 0xFFFF;
    }
    EXPECT_EQ((*confirmation)[FDL_RB_OPCODE], FDL_OPCODE_CONFIRMATION);
    EXPECT_EQ(FdlGet16(confirmation->data(), FDL_RB_SERVICE),
              FdlGet16(block.data(), FDL_RB_SERVICE));
    EXPECT_EQ((*confirmation)[FDL_RB_SSAP], block[FDL_RB_SSAP]);
    EXPECT_EQ((*confirmation)[FDL_RB_DSAP], block[FDL_RB_DSAP]);
    EXPECT_EQ((*confirmation)[FDL_RB_REM_ADD], block[FDL_RB_REM_ADD]);
    return FdlGet16(confirmation->data(), FDL_RB_LINK_STATUS);
}

linkcore::RequestBlock ServiceBlock(uint16_t usService, uint8_t sap) {
    linkcore::RequestBlock block;
    // Data size 0 here; SendDataBlock sets it to the full data area.
    FdlInitBlock(block.data(), FDL_OPCODE_REQUEST, usService, 0);
    block[FDL_RB_DSAP] = sap;
    return block;
}

linkcore::RequestBlock SendDataBlock(uint16_t usService, uint8_t station, uint8_t ssap,
                                     uint8_t dsap, std::string_view svTelegram) {
    linkcore::RequestBlock block = ServiceBlock(usService, dsap);
    // For "hello": usDataLength is 7, the length field 21 and the send length 9, which is what
    // SendDataTelegram requires, with byte 80 at 12.
    const auto usDataLength = static_cast<uint16_t>(svTelegram.size() + 2);
    FdlPut16(block.data(), FDL_RB_LENGTH, usDataLength + 14);
    FdlPut16(block.data(), FDL_RB_DATA_SIZE, FDL_RB_DATA_AREA);
    block[FDL_RB_SSAP] = ssap;
    block[FDL_RB_REM_ADD] = station;
    block[FDL_RB_SEND_LENGTH] = static_cast<uint8_t>(usDataLength + 2);
    block[FDL_RB_DATA1] = 12;
    std::copy(svTelegram.begin(), svTelegram.end(), block.begin() + FDL_RB_TELEGRAM);
    return block;
}

std::string IndicationTelegram(const linkcore::RequestBlock& block) {
    const size_t stStart =
        FDL_RB_DATA1 + FdlGet16(block.data(), FDL_RB_LENGTH) - block[FDL_RB_RECEIVE_LENGTH];
    const size_t stLength = block[FDL_RB_RECEIVE_LENGTH] - 2;
    // The guard runs before anything is read, so a receive length under 2 or a start beyond the
    // block gives "<outside>" instead of a read past the end.
    if (block[FDL_RB_RECEIVE_LENGTH] < 2 || stStart + stLength > block.size()) return "<outside>";
    return std::string(reinterpret_cast<const char*>(block.data()) + stStart, stLength);
}
