// Send data between stations of one bus: confirmations with the link status the addressed
// station gives, and the indications it stores.
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>

#include "bus_fixture.h"
#include "linkcore/linkcore.h"
#include "linkcore/scp_errors.h"
#include "unique_fd.h"

namespace {

// Arbitrary stations and SAP on the test bus; 44 below is an address at which no station is ever
// opened.
constexpr uint8_t kSender = 2;
constexpr uint8_t kReceiver = 5;
constexpr uint8_t kSap = 9;

using SendDataTest = BusTest;

TEST_F(SendDataTest, SdaIsConfirmedWithTheStatusTheStationAnswers) {
    struct Case {
        const char* pszWhat;
        bool bActivate;
        uint32_t cResources;
        uint8_t station;
        uint16_t usStatus;
    };
    // Expected statuses: OK with a resource armed, RR with an active SAP but no resource, RS when
    // the SAP was never activated, NA when no station answers at the address.
    const Case cases[] = {
        {"active SAP, resource armed", true, 1, kReceiver, FDL_LS_OK},
        {"active SAP, no resource", true, 0, kReceiver, FDL_LS_RR},
        {"SAP not activated", false, 1, kReceiver, FDL_LS_RS},
        {"no station at the address", true, 1, 44, FDL_LS_NA},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        // Each case opens fresh stations at the same addresses and closes them at the end, so the
        // cases do not share SAP state.
        const int sender = OpenStation(kSender);
        const int receiver = OpenStation(kReceiver);
        ASSERT_GE(sender, 0);
        ASSERT_GE(receiver, 0);
        if (c.bActivate) {
            Listen(receiver, kSap, c.cResources);
        } else {
            // Resources armed on a SAP that was never activated must not make it accept telegrams.
            for (uint32_t i = 0; i < c.cResources; ++i) {
                Send(receiver, ServiceBlock(FDL_AWAIT_INDICATION, kSap));
            }
        }
        const auto request = SendDataBlock(FDL_SDA, c.station, 3, kSap, "hello");
        EXPECT_EQ(SendDataStatus(sender, request), c.usStatus);
        // A zero timeout in the failing cases only checks that no indication is already waiting.
        const auto indication = Receive(receiver, c.usStatus == FDL_LS_OK ? 2000 : 0);
        EXPECT_EQ(indication.has_value(), c.usStatus == FDL_LS_OK);
        // The sender gets its confirmation and nothing more.
        EXPECT_FALSE(Receive(sender, 0));
        SCP_close(sender);
        SCP_close(receiver);
    }
}

TEST_F(SendDataTest, IndicationCarriesTelegramSapsAndSender) {
    const int sender = OpenStation(kSender);
    const int receiver = OpenStation(kReceiver);
    Listen(receiver, kSap, 1);
    // The explicit length keeps the embedded zero bytes in the string.
    const std::string telegram("\x05\x02\x11\x00\x00\x00\x02\x00\x06\x02\x01\x00", 12);
    ASSERT_EQ(SendDataStatus(sender, SendDataBlock(FDL_SDA, kReceiver, 3, kSap, telegram)),
              FDL_LS_OK);
    const auto indication = Receive(receiver);
    ASSERT_TRUE(indication);
    const uint8_t* pb = indication->data();
    EXPECT_EQ(pb[FDL_RB_OPCODE], FDL_OPCODE_INDICATION);
    EXPECT_EQ(FdlGet16(pb, FDL_RB_SERVICE), FDL_SDA);
    EXPECT_EQ(pb[FDL_RB_SSAP], 3);
    EXPECT_EQ(pb[FDL_RB_DSAP], kSap);
    EXPECT_EQ(pb[FDL_RB_REM_ADD], kSender);
    // 12 + 14 = 26 in the length field and 12 + 2 = 14 in the receive length.
    EXPECT_EQ(FdlGet16(pb, FDL_RB_LENGTH), telegram.size() + 14);
    EXPECT_EQ(pb[FDL_RB_RECEIVE_LENGTH], telegram.size() + 2);
    EXPECT_EQ(IndicationTelegram(*indication), telegram);
}

TEST_F(SendDataTest, EachArmedResourceTakesOneTelegram) {
    const int sender = OpenStation(kSender);
    const int receiver = OpenStation(kReceiver);
    // Two resources for three telegrams: the third is answered RR, and the two stored indications
    // come out in sending order.
    Listen(receiver, kSap, 2);
    const std::string telegrams[] = {"first", "second", "third"};
    const uint16_t statuses[] = {FDL_LS_OK, FDL_LS_OK, FDL_LS_RR};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(SendDataStatus(sender, SendDataBlock(FDL_SDA, kReceiver, 3, kSap, telegrams[i])),
                  statuses[i]);
    }
    for (size_t i = 0; i < 2; ++i) {
        const auto indication = Receive(receiver);
        ASSERT_TRUE(indication);
        EXPECT_EQ(IndicationTelegram(*indication), telegrams[i]);
    }
    EXPECT_FALSE(Receive(receiver, 0));
}

TEST_F(SendDataTest, SdnReachesEveryOtherStationButNotTheSender) {
    const uint8_t addresses[] = {kSender, 3, 4};
    int handles[3];
    for (size_t i = 0; i < 3; ++i) {
        handles[i] = OpenStation(addresses[i]);
        ASSERT_GE(handles[i], 0);
        Listen(handles[i], kSap, 1);
    }
    // An SDN to the broadcast address is confirmed OK by the sender itself.
    EXPECT_EQ(SendDataStatus(handles[0], SendDataBlock(FDL_SDN, FDL_BROADCAST, kSap, kSap, "all")),
              FDL_LS_OK);
    for (size_t i = 1; i < 3; ++i) {
        const auto indication = Receive(handles[i]);
        ASSERT_TRUE(indication);
        EXPECT_EQ(FdlGet16(indication->data(), FDL_RB_SERVICE), FDL_SDN);
        EXPECT_EQ((*indication)[FDL_RB_REM_ADD], kSender);
        EXPECT_EQ(IndicationTelegram(*indication), "all");
    }
    // The other stations have long stored theirs; the sender's own would be there by now.
    EXPECT_FALSE(Receive(handles[0], 100));
}

TEST_F(SendDataTest, SdnWithoutResourceIsDroppedSilently) {
    const int sender = OpenStation(kSender);
    const int receiver = OpenStation(kReceiver);
    Listen(receiver, kSap, 0);
    EXPECT_EQ(SendDataStatus(sender, SendDataBlock(FDL_SDN, FDL_BROADCAST, kSap, kSap, "x")),
              FDL_LS_OK);
    // The receiver handles one sender's frames in order: once it answered this, "x" is gone.
    EXPECT_EQ(SendDataStatus(sender, SendDataBlock(FDL_SDA, kReceiver, kSap, kSap, "barrier")),
              FDL_LS_RR);
    Send(receiver, ServiceBlock(FDL_AWAIT_INDICATION, kSap));
    EXPECT_EQ(SendDataStatus(sender, SendDataBlock(FDL_SDN, FDL_BROADCAST, kSap, kSap, "y")),
              FDL_LS_OK);
    const auto indication = Receive(receiver);
    ASSERT_TRUE(indication);
    EXPECT_EQ(IndicationTelegram(*indication), "y");
    // A telegram dropped for lack of a resource is not counted among the dropped datagrams.
    EXPECT_EQ(SCP_dropped_count(receiver), 0u);
}

// A station whose socket is there but which never answers, like a hung process.
TEST_F(SendDataTest, SdaToAStationThatDoesNotAnswerIsNa) {
    const int sender = OpenStation(kSender);
    ASSERT_GE(sender, 0);
    // A plain socket bound at station 7's path and never read: the file is live, so the sender
    // must give up and report NA.
    const linkcore::UniqueFd mute(::socket(AF_UNIX, SOCK_DGRAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = (BusFolder() / "7").string();
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    ASSERT_EQ(::bind(mute.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(SendDataStatus(sender, SendDataBlock(FDL_SDA, 7, 3, kSap, "anyone?")), FDL_LS_NA);
}

TEST_F(SendDataTest, InconsistentSendDataIsInvalid) {
    struct Case {
        const char* pszWhat;
        size_t stOffset;
        uint8_t value;
    };
    // "abc" gives a length field of 19 and a send length of 7, so 20 and 3 break the pairing, 3
    // also falls below the 4-byte header, and SDA cannot address the broadcast station.
    const Case cases[] = {
        {"telegram offset not 12", FDL_RB_DATA1, 14},
        {"send data length disagrees with the length field", FDL_RB_SEND_LENGTH, 20},
        {"send data length below the header", FDL_RB_SEND_LENGTH, 3},
        {"SDA to the broadcast address", FDL_RB_REM_ADD, FDL_BROADCAST},
    };
    const int sender = OpenStation(kSender);
    const int receiver = OpenStation(kReceiver);
    Listen(receiver, kSap, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszWhat);
        auto block = SendDataBlock(FDL_SDA, kReceiver, 3, kSap, "abc");
        block[c.stOffset] = c.value;
        EXPECT_EQ(SendDataStatus(sender, block), FDL_LS_IV);
    }
    auto tooLong = SendDataBlock(FDL_SDA, kReceiver, 3, kSap, "");
    // Both fields agree on a telegram one byte over FDL_MAX_TELEGRAM, so only the size check can
    // reject it.
    FdlPut16(tooLong.data(), FDL_RB_LENGTH, FDL_MAX_TELEGRAM + 1 + 16);
    tooLong[FDL_RB_SEND_LENGTH] = FDL_MAX_TELEGRAM + 1 + 4;
    EXPECT_EQ(SendDataStatus(sender, tooLong), FDL_LS_IV);
    // None of the invalid requests may reach the receiver.
    EXPECT_FALSE(Receive(receiver, 0));
}

TEST_F(SendDataTest, LongestTelegramArrivesWhole) {
    const int sender = OpenStation(kSender);
    const int receiver = OpenStation(kReceiver);
    Listen(receiver, kSap, 1);
    std::string telegram(FDL_MAX_TELEGRAM, '\0');
    // Byte i holds i modulo 256 after the char cast, so a shifted or cut telegram would compare
    // unequal.
    for (size_t i = 0; i < telegram.size(); ++i) telegram[i] = static_cast<char>(i);
    EXPECT_EQ(SendDataStatus(sender, SendDataBlock(FDL_SDA, kReceiver, 3, kSap, telegram)),
              FDL_LS_OK);
    const auto indication = Receive(receiver);
    ASSERT_TRUE(indication);
    EXPECT_EQ(IndicationTelegram(*indication), telegram);
}

}  // namespace
