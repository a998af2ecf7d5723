// The access layer on a private virtual bus: channels on the CPs, the routing of confirmations and
// indications, the traces and the driver's requests. Station 9 of the bus, opened directly, plays
// the remote side.
#include "FdlAccess.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "BusgateGlobals.h"
#include "Cp.h"
#include "CpTables.h"
#include "FdlRb.h"
#include "Handle.h"
#include "TempDir.h"
#include "TestProcess.h"
#include "kr/KrDebugOutput.h"
#include "kr/KrGranularity.h"
#include "kr/KrThrow.h"
#include "linkcore/linkcore.h"
#include "platform/clock.h"

namespace {

constexpr uint8_t kOwnAddress = 2;
constexpr uint8_t kRemoteAddress = 9;
constexpr uint8_t kSap = 3;

// The traces, which go to the error output while bErrorWindow is set.
bool TraceShows(const std::string& strLine) {
    return WaitUntil(
        [&] { return KrDebugOutput::Global().GetErrorText().find(strLine) != std::string::npos; },
        5000);
}

fdl_rb SendData(uint16_t usService, uint8_t ucStation, const std::string& strTelegram) {
    fdl_rb rb;
    const auto usDataLength = static_cast<uint16_t>(strTelegram.size() + 2);
    FdlInitRequest(rb._ab, usService, static_cast<uint16_t>(usDataLength + 14), FDL_RB_DATA_AREA);
    rb._ab[FDL_RB_SSAP] = kSap;
    rb._ab[FDL_RB_DSAP] = kSap;
    rb._ab[FDL_RB_REM_ADD] = ucStation;
    rb._ab[FDL_RB_SEND_LENGTH] = static_cast<uint8_t>(usDataLength + 2);
    rb._ab[FDL_RB_DATA1] = FDL_RB_TELEGRAM - FDL_RB_DATA1;
    std::memcpy(rb._ab + FDL_RB_TELEGRAM, strTelegram.data(), strTelegram.size());
    return rb;
}

// The next block of the channel within the time; opcode 0xFF when none came.
fdl_rb Next(int nChannel, uint32_t ulTimeoutMs = 5000) {
    fdl_rb rb{};
    rb._ab[FDL_RB_OPCODE] = 0xFF;
    uint8_t* pbBlock = nullptr;
    if (WaitUntil([&] { return ihi_read(nChannel, false, &pbBlock) == 1; }, ulTimeoutMs)) {
        std::memcpy(rb._ab, pbBlock, FDL_RB_SIZE);
    }
    return rb;
}

uint16_t Service(const fdl_rb& rb) { return FdlGet16(rb._ab, FDL_RB_SERVICE); }
uint16_t LinkStatus(const fdl_rb& rb) { return FdlGet16(rb._ab, FDL_RB_LINK_STATUS); }

// Bus 0 on "/CP_L2_1:/FLC" (own address 2 on "bus1") and the remote station, set up once: the CPs
// stay open for the life of the process, as in the driver.
class FdlAccessTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        KrGranularity::_AllocMem(16u << 20);
        s_tempDir.emplace("busgate_access_");
        s_dir = s_tempDir->Path();
        ASSERT_FALSE(s_dir.empty()) << "no temporary folder";
        std::ofstream(s_dir / "linkcore.conf") << "/CP_L2_1:/FLC bus1 " << int{kOwnAddress} << "\n";
        ::setenv("FDLBUS_DIR", (s_dir / "bus").c_str(), 1);
        ::setenv("LINKCORE_CONF", (s_dir / "linkcore.conf").c_str(), 1);
        g_switches.bErrorWindow = true;

        s_nRemote = SCP_open(("fdl:bus1:" + std::to_string(kRemoteAddress)).c_str());
        ASSERT_GE(s_nRemote, 0);
        fdl_rb rb;
        FdlBuildSapActivate(rb._ab, kSap);
        ASSERT_EQ(LinkStatus(Remote(rb)), FDL_LS_OK);

        ASSERT_TRUE(OpenBusChannels(0, 'A'));
        const uint8_t aucSaps[] = {kSap};
        ActivateSaps(0, aucSaps, 1);
        AwaitIndication(0, kSap);
    }
    static void TearDownTestSuite() {
        SCP_close(s_nRemote);
        s_tempDir.reset();
    }

    // Sends a request from the remote station and returns its confirmation.
    static fdl_rb Remote(fdl_rb rb) {
        EXPECT_EQ(SCP_send(s_nRemote, FDL_RB_SIZE, rb._ab), 0);
        uint16_t usLength = 0;
        EXPECT_EQ(SCP_receive(s_nRemote, 5000, &usLength, FDL_RB_SIZE, rb._ab), 0);
        EXPECT_EQ(usLength, FDL_RB_SIZE);
        return rb;
    }

    static int Receive() { return g_aBus[0].nReceive.load(); }
    static int Send() { return g_aBus[0].nSend.load(); }

    static inline std::optional<TempDir> s_tempDir;
    static inline std::filesystem::path s_dir;
    static inline int s_nRemote = -1;
};

TEST_F(FdlAccessTest, TheTwoChannelsOfABusShareOneCp) {
    ASSERT_GE(Receive(), 0);
    ASSERT_GE(Send(), 0);
    EXPECT_NE(Receive(), Send());
    CpTables& tables = CpTables::Global();
    EXPECT_EQ(tables.GetHandle(Receive())._pcp, tables.GetHandle(Send())._pcp);
    EXPECT_EQ(tables._listCp.Find("/CP_L2_1:/FLC"), tables.GetHandle(Send())._pcp);
    EXPECT_EQ(ReadOwnAddress(0), kOwnAddress);
}

TEST_F(FdlAccessTest, ConfirmationsGoToTheWriterAndIndicationsToTheArmedChannel) {
    fdl_rb rb = SendData(FDL_SDA, kRemoteAddress, "confirm me");
    Handle::ihi_write(Send(), &rb);
    const fdl_rb confirmation = Next(Send());
    EXPECT_EQ(confirmation._ab[FDL_RB_OPCODE], FDL_OPCODE_CONFIRMATION);
    EXPECT_EQ(Service(confirmation), FDL_SDA);

    rb = SendData(FDL_SDN, FDL_BROADCAST, "to everyone");
    EXPECT_EQ(LinkStatus(Remote(rb)), FDL_LS_OK);
    const fdl_rb indication = Next(Receive());
    EXPECT_EQ(indication._ab[FDL_RB_OPCODE], FDL_OPCODE_INDICATION);
    EXPECT_EQ(Service(indication), FDL_SDN);
    EXPECT_EQ(indication._ab[FDL_RB_REM_ADD], kRemoteAddress);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(indication._ab + FDL_RB_TELEGRAM), 11),
              "to everyone");
    EXPECT_TRUE(
        TraceShows("AddReceivedRb: service code 1 stimmt \xFC"
                   "berein"));
    AwaitIndication(0, kSap);

    EXPECT_EQ(Next(Send(), 200)._ab[FDL_RB_OPCODE], 0xFF);
    EXPECT_EQ(Next(Receive(), 200)._ab[FDL_RB_OPCODE], 0xFF);
}

TEST_F(FdlAccessTest, AConfirmationForAServiceTheChannelNoLongerWaitsForIsDropped) {
    // Both blocks are queued before the CP sends the first, so the channel waits for service 11
    // when the send data is confirmed.
    fdl_rb rbData = SendData(FDL_SDA, kRemoteAddress, "late");
    fdl_rb rbParams;
    FdlBuildReadBusParams(rbParams._ab);
    Handle::ihi_write(Send(), &rbData);
    Handle::ihi_write(Send(), &rbParams);
    EXPECT_EQ(Service(Next(Send())), FDL_READ_BUS_PARAMS);
    EXPECT_TRUE(TraceShows("SCP_receive: unexpected service code: 0"));
    EXPECT_EQ(Next(Send(), 200)._ab[FDL_RB_OPCODE], 0xFF);
}

TEST_F(FdlAccessTest, AConfirmationIsNotTakenByAChannelThatWroteNothingYet) {
    // The receiver arms its channel only after the transmitter may have sent.
    const int nIdle = Cp::ihi_open("fdl:bus1:11");
    const int nWriter = Cp::ihi_open("fdl:bus1:11");
    ASSERT_GE(nIdle, 0);
    ASSERT_GE(nWriter, 0);
    fdl_rb rb = SendData(FDL_SDA, kRemoteAddress, "first");
    Handle::ihi_write(nWriter, &rb);
    EXPECT_EQ(Next(nWriter)._ab[FDL_RB_OPCODE], FDL_OPCODE_CONFIRMATION);
    EXPECT_EQ(Next(nIdle, 200)._ab[FDL_RB_OPCODE], 0xFF);
}

TEST_F(FdlAccessTest, AnAbsentStationsConfirmationIsDeliveredAndLogged) {
    fdl_rb rb = SendData(FDL_SDA, 40, "anyone there?");
    EXPECT_EQ(RequestWithConfirmation(Send(), rb._ab), 1);
    EXPECT_EQ(rb._ab[FDL_RB_OPCODE], FDL_OPCODE_CONFIRMATION);
    EXPECT_EQ(LinkStatus(rb), FDL_LS_NA);
    EXPECT_TRUE(
        TraceShows("rem_add 40, ssap 3, dsap 3: Error(17) na, Keine oder keine plausible "
                   "Reaktion vom Teilnehmer (remote)"));
}

TEST_F(FdlAccessTest, RequestsWithConfirmationOfTwoThreadsEachGetTheirOwnConfirmation) {
    // Unserialised, the second write would take the first one's confirmation from it or leave it
    // without a channel; both threads would then wait until StopFlag.
    std::atomic<int> cWrong{0};
    std::atomic<int> cDone{0};
    auto requests = [&](bool bParams) {
        for (int n = 0; n < 10; ++n) {
            fdl_rb rb;
            if (bParams) {
                FdlBuildReadBusParams(rb._ab);
            } else {
                FdlBuildSapActivate(rb._ab, kSap);
            }
            const uint16_t usService = Service(rb);
            if (RequestWithConfirmation(Send(), rb._ab) != 1 || Service(rb) != usService) ++cWrong;
        }
        ++cDone;
    };
    std::thread first(requests, true);
    std::thread second(requests, false);
    if (!WaitUntil([&] { return cDone.load() == 2; }, 20000)) StopFlag.store(1);
    first.join();
    second.join();
    EXPECT_EQ(cDone.load(), 2);
    EXPECT_EQ(cWrong.load(), 0);
}

TEST_F(FdlAccessTest, AnUnknownChannelRaisesAndLeavesRequestsUsable) {
    fdl_rb rb;
    FdlBuildReadBusParams(rb._ab);
    EXPECT_THROW(Handle::ihi_write(999, &rb), KrError);
    EXPECT_THROW(RequestWithConfirmation(-1, rb._ab), KrError);
    EXPECT_EQ(ReadOwnAddress(0), kOwnAddress);
}

TEST_F(FdlAccessTest, AnAccessPointThatCannotBeOpenedIsLoggedWithItsCause) {
    struct Case {
        std::string strConfig;  // relative to the test folder
        std::string strLine;
    };
    // A configuration path the system refuses to look at tells why through errno.
    const Case cases[] = {
        {std::string(300, 'x'), "SCP_open: win32-error (" + std::to_string(ENAMETOOLONG) + ") " +
                                    std::strerror(ENAMETOOLONG)},
        {"linkcore.conf", "SCP_open: (203) Name des Zugangspunkts unbekannt"},
    };
    const std::string strConfig = ::getenv("LINKCORE_CONF");
    for (const Case& c : cases) {
        ::setenv("LINKCORE_CONF", (s_dir / c.strConfig).c_str(), 1);
        EXPECT_FALSE(OpenBusChannels(1, 'B')) << c.strConfig;
        EXPECT_TRUE(TraceShows(c.strLine)) << c.strLine;
        EXPECT_EQ(g_aBus[1].nSend.load(), -1);
    }
    ::setenv("LINKCORE_CONF", strConfig.c_str(), 1);
    EXPECT_TRUE(TraceShows("open CP /CP_L2_2:/FLC failed"));
}

// Ends the CP threads as the driver does at its end.
class StopAtEnd : public ::testing::Environment {
public:
    void TearDown() override { StopFlag.store(1); }
};
const auto* const g_penvStop = ::testing::AddGlobalTestEnvironment(new StopAtEnd);

}  // namespace
