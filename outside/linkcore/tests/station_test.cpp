// A station on the bus: its socket and folder, what it trusts, the local services and the calls'
// errors.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <cstring>

#include "bus_fixture.h"
#include "bus_frame.h"
#include "linkcore/linkcore.h"
#include "linkcore/scp_errors.h"
#include "unique_fd.h"

namespace {

// Station and SAP used throughout; 3 and 4 below are source addresses a forged sender claims.
constexpr uint8_t kStation = 5;
constexpr uint8_t kSap = 9;

using linkcore::UniqueFd;

// A raw datagram socket bound to path, or unbound when path is empty.
UniqueFd RawSocket(const std::filesystem::path& path) {
    // Unlike station sockets, no close-on-exec and no mode change after bind.
    UniqueFd fd(::socket(AF_UNIX, SOCK_DGRAM, 0));
    if (path.empty()) return fd;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.string().size() + 1);
    EXPECT_EQ(::bind(fd.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0)
        << path << ": " << std::strerror(errno);
    return fd;
}

void SendRaw(const UniqueFd& fd, const std::filesystem::path& to, std::vector<uint8_t> datagram) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, to.c_str(), to.string().size() + 1);
    // Flags 0, so the send blocks rather than failing when the queue is full.
    ASSERT_EQ(::sendto(fd.Get(), datagram.data(), datagram.size(), 0,
                       reinterpret_cast<sockaddr*>(&address), sizeof address),
              static_cast<ssize_t>(datagram.size()));
}

// A correctly encoded SDN frame; the source address is whatever the caller claims, so it can be
// made to disagree with the sending socket's name.
std::vector<uint8_t> SdnFrame(uint8_t source, std::string_view svTelegram) {
    linkcore::BusFrame frame;
    frame.kind = linkcore::FrameKind::kSdn;
    frame.sourceAddress = source;
    frame.sourceSap = kSap;
    frame.destinationSap = kSap;
    frame.payload.assign(svTelegram.begin(), svTelegram.end());
    return linkcore::EncodeFrame(frame);
}

using StationTest = BusTest;

TEST_F(StationTest, ForgedDatagramsAreDroppedAndCounted) {
    const int station = OpenStation(kStation);
    ASSERT_GE(station, 0);
    // Five resources, so every rejection below comes from the frame checks, not from a lack of
    // resources.
    Listen(station, kSap, 5);
    const std::filesystem::path target = BusFolder() / std::to_string(kStation);
    const UniqueFd outsider = RawSocket(dir_ / "outside");
    const UniqueFd unnamed = RawSocket({});
    const UniqueFd station3 = RawSocket(BusFolder() / "3");

    // Six datagrams must be dropped: one from outside the bus folder, one from a socket without a
    // name, one claiming source 4 from socket 3, one cut by a byte, one with a bad first byte, and
    // 400 bytes of filler.
    SendRaw(outsider, target, SdnFrame(3, "from outside the folder"));
    SendRaw(unnamed, target, SdnFrame(3, "from a socket without a name"));
    SendRaw(station3, target, SdnFrame(4, "claims another source"));
    std::vector<uint8_t> cut = SdnFrame(3, "payload length disagrees");
    cut.pop_back();
    SendRaw(station3, target, cut);
    std::vector<uint8_t> badMagic = SdnFrame(3, "bad magic");
    badMagic[0] = 'X';
    SendRaw(station3, target, badMagic);
    SendRaw(station3, target, std::vector<uint8_t>(400, 0x46));
    // Only this frame's claimed source matches the socket it comes from.
    SendRaw(station3, target, SdnFrame(3, "genuine"));

    const auto indication = Receive(station);
    ASSERT_TRUE(indication);
    EXPECT_EQ(IndicationTelegram(*indication), "genuine");
    EXPECT_EQ((*indication)[FDL_RB_REM_ADD], 3);
    EXPECT_FALSE(Receive(station, 0));
    // One count for each of the six rejected datagrams.
    EXPECT_EQ(SCP_dropped_count(station), 6u);
}

TEST_F(StationTest, StaleSocketIsReplacedLiveOneRefused) {
    // Station 1 exists only so that the bus folders are created with their modes.
    ASSERT_GE(OpenStation(1), 0);  // creates the folders
    { const UniqueFd dead = RawSocket(BusFolder() / "7"); }
    EXPECT_TRUE(std::filesystem::exists(BusFolder() / "7"));
    EXPECT_GE(OpenStation(7), 0);

    // Station 7 is now live in this process, so a second open of it is refused.
    EXPECT_EQ(OpenStation(7), -1);
    EXPECT_EQ(SCP_get_errno(), SCP_ERR_OPEN_FAILED);
    // A socket file someone still receives on must not be replaced.
    const UniqueFd live = RawSocket(BusFolder() / "8");
    EXPECT_EQ(OpenStation(8), -1);
    EXPECT_EQ(SCP_get_errno(), SCP_ERR_OPEN_FAILED);
}

TEST_F(StationTest, CloseLeavesTheBus) {
    const int station = OpenStation(kStation);
    ASSERT_GE(station, 0);
    const std::filesystem::path socket = BusFolder() / std::to_string(kStation);
    struct stat info {};
    ASSERT_EQ(::lstat(socket.c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // Station sockets are 0600 and the bus folder is 0700.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(BusFolder().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    EXPECT_EQ(SCP_close(station), 0);
    EXPECT_FALSE(std::filesystem::exists(socket));
    auto block = ServiceBlock(FDL_SAP_ACTIVATE, kSap);
    // After close the handle is no longer valid for any call.
    EXPECT_EQ(SCP_send(station, FDL_RB_SIZE, block.data()), -1);
    EXPECT_EQ(SCP_get_errno(), SCP_ERR_NOT_OPEN);
    EXPECT_EQ(SCP_close(station), -1);
    EXPECT_EQ(SCP_get_errno(), SCP_ERR_NOT_OPEN);
}

TEST_F(StationTest, FolderOthersCanEnterIsRefused) {
    std::filesystem::create_directories(BusFolder());
    ::chmod((dir_ / "bus").c_str(), 0700);
    ::chmod(BusFolder().c_str(), 0755);
    EXPECT_EQ(OpenStation(kStation), -1);
    EXPECT_EQ(SCP_get_errno(), SCP_ERR_OPEN_FAILED);
}

TEST_F(StationTest, BusParametersGiveOwnAddress) {
    const int station = OpenStation(kStation);
    auto request = ServiceBlock(FDL_READ_BUS_PARAMS, 0);
    // Data size 242 is what this request asks for; the own address must still sit at byte 81.
    FdlPut16(request.data(), FDL_RB_DATA_SIZE, 242);
    Send(station, request);
    const auto confirmation = Receive(station);
    ASSERT_TRUE(confirmation);
    EXPECT_EQ((*confirmation)[FDL_RB_OPCODE], FDL_OPCODE_CONFIRMATION);
    EXPECT_EQ(FdlGet16(confirmation->data(), FDL_RB_SERVICE), FDL_READ_BUS_PARAMS);
    EXPECT_EQ(FdlGet16(confirmation->data(), FDL_RB_LINK_STATUS), FDL_LS_OK);
    EXPECT_EQ((*confirmation)[FDL_RB_DATA1 + 1], kStation);
}

TEST_F(StationTest, CallsRefuseWhatTheyCannotTake) {
    const int station = OpenStation(kStation);
    auto block = ServiceBlock(FDL_SAP_ACTIVATE, kSap);
    // One byte short of a full block is refused before the contents are looked at.
    EXPECT_EQ(SCP_send(station, FDL_RB_SIZE - 1, block.data()), -1);
    EXPECT_EQ(SCP_get_errno(), SCP_ERR_BAD_LENGTH);
    // Service 5 is not one the library handles.
    auto unknown = ServiceBlock(5, kSap);
    EXPECT_EQ(SCP_send(station, FDL_RB_SIZE, unknown.data()), -1);
    EXPECT_EQ(SCP_get_errno(), SCP_ERR_BAD_SERVICE);
    // Handle 99 was never opened.
    EXPECT_EQ(SCP_send(99, FDL_RB_SIZE, block.data()), -1);
    EXPECT_EQ(SCP_get_errno(), SCP_ERR_BAD_HANDLE);
    uint16_t usLength = 1;
    EXPECT_EQ(SCP_receive(station, 0, &usLength, FDL_RB_SIZE - 1, block.data()), -1);
    EXPECT_EQ(SCP_get_errno(), SCP_ERR_BAD_LENGTH);
    // A zero timeout with nothing waiting still succeeds, with length 0.
    EXPECT_EQ(SCP_receive(station, 0, &usLength, FDL_RB_SIZE, block.data()), 0);
    EXPECT_EQ(usLength, 0);
}

}  // namespace
