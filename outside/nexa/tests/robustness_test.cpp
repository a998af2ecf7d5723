// The server against peers it must refuse, requests it must not trust, clients that die, and
// the shared memory that tells it is loaded.
#include <poll.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "nexa/nexa.h"
#include "nexa/nexa_operator.h"
#include "server_fixture.h"
#include "wire/endpoint.h"
#include "wire/protocol.h"

namespace nexa::test {
namespace {

using RobustnessTest = ServerTest;

// Connects straight to the server's socket without the client library, so tests can send bytes the
// library never would; -1 when connect fails.
int ConnectRaw() {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, SocketPath().c_str());
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// The length prefix counts only the payload, not its own four bytes; readSome adds the 4 back when
// it splits replies.
std::vector<uint8_t> Frame(const ByteWriter& payload) {
    ByteWriter frame;
    frame.U32(static_cast<uint32_t>(payload.Data().size()));
    frame.Bytes(payload.Data());
    return frame.Data();
}

// Op code, flags 0, magic, protocol version, then a client name. The defaults make a valid hello;
// the malformed cases pass a wrong magic or version.
ByteWriter Hello(uint32_t magic = kMagic, uint16_t version = kProtocolVersion) {
    ByteWriter hello;
    hello.U16(static_cast<uint16_t>(Op::kHello));
    hello.U16(0);
    hello.U32(magic);
    hello.U16(version);
    hello.Text("rawtest");
    return hello;
}

// True when the server closes the connection within two seconds (replies are read and dropped).
bool ClosedByServer(int fd) {
    uint8_t buffer[16384];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        // Nothing to read within 2000 ms means the connection is still open.
        if (poll(&p, 1, 2000) != 1) return false;
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        // End of stream or an error counts as closed; replies that arrive before that are
        // discarded.
        if (got <= 0) return true;
    }
}

std::string ReadLog(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each malformed input goes on a fresh connection and must close it. The server must still answer
// a normal query afterwards, so that only the offending connection was closed.
TEST_F(RobustnessTest, MalformedRequestsCloseOnlyTheirConnection) {
    ASSERT_TRUE(StartServer(project_));
    // Op and flags followed by a raw body, with no check that the body fits the op.
    auto request = [](Op op, uint16_t flags, const std::vector<uint8_t>& body) {
        ByteWriter w;
        w.U16(static_cast<uint16_t>(op));
        w.U16(flags);
        w.Bytes(body);
        return w;
    };
    // An attach body with a name, an empty text and a station count of 500, with no stations after
    // the count.
    ByteWriter tooManyStations;
    tooManyStations.Text("X");
    tooManyStations.Text("");
    tooManyStations.U16(500);
    ByteWriter badUpdate;  // a record of 200 pairs
    badUpdate.U16(10);
    badUpdate.U8(0);
    badUpdate.U8(0);
    badUpdate.U32(0);
    badUpdate.U32(0);
    badUpdate.U8(200);
    struct Case {
        const char* what;
        bool greet;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"impossible length", false, {0xFF, 0xFF, 0xFF, 0x7F, 1, 2}},
        {"query before hello", false, Frame(request(Op::kGetValue, 0, {10, 0}))},
        {"wrong magic", false, Frame(Hello(0x12345678))},
        {"other protocol version", false, Frame(Hello(kMagic, kProtocolVersion + 1))},
        {"truncated query", true, Frame(request(Op::kGetValue, 0, {10}))},
        {"trailing bytes", true, Frame(request(Op::kGetValue, 0, {10, 0, 0}))},
        {"unknown op", true, Frame(request(static_cast<Op>(999), 0, {}))},
        {"posted query", true, Frame(request(Op::kGetValue, kRequestPosted, {10, 0}))},
        {"station list too long", true,
         Frame(request(Op::kAttachDriver, 0, tooManyStations.Data()))},
        {"posted update without attach", true,
         Frame(request(Op::kUpdate, kRequestPosted, badUpdate.Data()))},
        {"second hello", true, Frame(Hello())},
    };
    for (const Case& c : cases) {
        int fd = ConnectRaw();
        ASSERT_GE(fd, 0);
        // The cases that need a greeting get a valid hello first, so the second frame is judged on
        // its own.
        if (c.greet) {
            auto hello = Frame(Hello());
            ASSERT_EQ(send(fd, hello.data(), hello.size(), 0), ssize_t(hello.size()));
        }
        // MSG_NOSIGNAL because the server may already have closed the connection; a SIGPIPE would
        // otherwise end the test process.
        ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), ssize_t(c.bytes.size()));
        EXPECT_TRUE(ClosedByServer(fd)) << c.what;
        close(fd);
    }
    std::vector<op::DriverRow> drivers;
    // After all eleven connections were closed, the server still serves operator queries.
    EXPECT_EQ(op::ListDrivers(drivers), 0);
    EXPECT_NE(ReadLog(dir_ / "nexad.log").find("closed: a malformed request"), std::string::npos);
}

TEST_F(RobustnessTest, AClientThatDoesNotReadItsRepliesIsDropped) {
    ASSERT_TRUE(StartServer(project_));
    int fd = ConnectRaw();
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> burst = Frame(Hello());
    ByteWriter listAll;
    listAll.U16(static_cast<uint16_t>(Op::kGetSections));
    listAll.U16(0);
    listAll.U8(0);
    listAll.U32(0);
    auto one = Frame(listAll);
    // Tens of megabytes of replies that this client never reads.
    for (int i = 0; i < 2000000 / static_cast<int>(one.size()); ++i) {
        burst.insert(burst.end(), one.begin(), one.end());
    }
    // The burst is sent from a forked child because send blocks once the socket buffers fill and
    // the server stops reading. The child's copy of fd keeps the connection open while it sleeps;
    // ready comes before send for the same reason.
    Child slow([fd, &burst](const auto& ready) {
        ready();
        send(fd, burst.data(), burst.size(), MSG_NOSIGNAL);
        sleep(30);
        return 0;
    });
    ASSERT_TRUE(slow.WaitReady());
    std::string log;
    for (int i = 0; i < 2000 && log.find("not being read") == std::string::npos;
         ++i, usleep(10000)) {
        log = ReadLog(dir_ / "nexad.log");
    }
    EXPECT_NE(log.find("closed: its replies are not being read"), std::string::npos);
    std::vector<op::DriverRow> drivers;
    // Dropping the flooding client leaves the server answering others.
    EXPECT_EQ(op::ListDrivers(drivers), 0);
    close(fd);
}

// A client that pipelines its requests and reads its replies slowly, in small pieces, always
// leaving a few MiB of them unread, never lets its connection drain; the server must still hold
// only what waits, not all it ever sent.
TEST_F(RobustnessTest, AReaderWithABacklogDoesNotGrowTheServer) {
    // Under AddressSanitizer freed memory waits in a quarantine and stays resident; this server
    // gives it back at once, so that its resident memory tells what it holds.
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    // The environment is changed only while nexad is launched, which inherits it, and is restored
    // afterwards. For example, "detect_leaks=1" becomes "detect_leaks=1:quarantine_size_mb=0".
    std::string saved = sanitizerOptions ? sanitizerOptions : "";
    setenv("ASAN_OPTIONS", (saved + (saved.empty() ? "" : ":") + "quarantine_size_mb=0").c_str(),
           1);
    bool started = StartServer(WriteProject("large.do", LargeTextProject(256)));
    if (sanitizerOptions) {
        setenv("ASAN_OPTIONS", saved.c_str(), 1);
    } else {
        unsetenv("ASAN_OPTIONS");
    }
    ASSERT_TRUE(started);
    int fd = ConnectRaw();
    ASSERT_GE(fd, 0);
    // A 10 s receive time-out makes recv fail if the server stalls, so readSome returns -1 and the
    // test fails instead of hanging.
    timeval timeout{10, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    auto send = [fd](const std::vector<uint8_t>& frame) {
        return ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) == ssize_t(frame.size());
    };
    // Reads one small piece; counts the replies it completes.
    std::vector<uint8_t> unread;
    size_t streamed = 0;
    // Appends up to 4096 bytes and then removes each complete frame (4-byte length plus payload)
    // from the front. Returns the number completed: 0 when the piece ended inside a frame, -1 on
    // close, error or time-out.
    auto readSome = [&]() -> int {
        uint8_t piece[4096];
        ssize_t got = recv(fd, piece, sizeof piece, 0);
        if (got <= 0) return -1;
        streamed += static_cast<size_t>(got);
        unread.insert(unread.end(), piece, piece + got);
        int replies = 0;
        while (unread.size() >= 4) {
            ByteReader header({unread.data(), 4});
            size_t frame = 4 + header.U32();
            if (unread.size() < frame) break;
            unread.erase(unread.begin(), unread.begin() + static_cast<long>(frame));
            ++replies;
        }
        return replies;
    };
    ASSERT_TRUE(send(Frame(Hello())));
    // Waits until the hello's reply is complete, so the baseline is taken with the connection
    // fully set up.
    while (readSome() == 0) {
    }
    long before = ResidentKiB(server_->Pid());
    ASSERT_GT(before, 0);

    ByteWriter list;
    list.U16(static_cast<uint16_t>(Op::kListObjects));
    list.U16(0);
    list.U16(1);
    list.U16(256);
    auto request = Frame(list);
    // 150 MiB over 640 replies is about 240 KiB a reply, so a backlog of 12 is about 3 MiB.
    constexpr int kReplies = 640;  // about 150 MiB
    constexpr int kBacklog = 12;   // about 3 MiB, below the server's bound on unread replies
    // Tops up the requests until kBacklog are waiting, then reads one 4 KiB piece. With replies of
    // about 240 KiB, most reads complete none, and the backlog never drains.
    for (int sent = 0, received = 0; received < kReplies;) {
        while (sent < kReplies && sent - received < kBacklog) {
            ASSERT_TRUE(send(request));
            ++sent;
        }
        int replies = readSome();
        ASSERT_GE(replies, 0) << "after " << received << " replies";
        received += replies;
    }
    long grown = ResidentKiB(server_->Pid()) - before;
    close(fd);
    // The stream must really have passed 100 MiB, so the growth bound of 40 * 1024 KiB (40 MiB)
    // measures something.
    ASSERT_GT(streamed, 100u << 20);
    EXPECT_LT(grown, 40 * 1024) << "KiB more resident after " << (streamed >> 20) << " MiB";
}

TEST_F(RobustnessTest, PeersOfAnotherUserAreRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    ASSERT_TRUE(StartServer(project_));
    Child stranger([](const auto&) {
        // Another user that can still reach the socket file: only the peer check stops it.
        CHILD_CHECK(setresuid(65534, 65534, 0) == 0);
        setfsuid(0);
        const uint16_t stations[] = {1, 127, 0};
        return DosvConnectDrv("BUSGATE", "", stations) == NEXA_ERR_NO_SERVER ? 0 : 1;
    });
    EXPECT_EQ(stranger.Finish(), 0);
    // The refusal is logged with the peer's uid.
    EXPECT_NE(ReadLog(dir_ / "nexad.log").find("runs as uid 65534"), std::string::npos);
    std::vector<op::DriverRow> drivers;
    ASSERT_EQ(op::ListDrivers(drivers), 0);
    // No driver got attached through the refused peer.
    EXPECT_TRUE(drivers.empty());
}

TEST_F(RobustnessTest, ClientsKilledMidRequestLeaveTheServerWhole) {
    ASSERT_TRUE(StartServer(project_));
    // Sends a hello and then only the first six bytes of a frame, leaving the server waiting for
    // the rest. Ready comes only after both sends.
    Child halfFrame([](const auto& ready) {
        int fd = ConnectRaw();
        auto hello = Frame(Hello());
        CHILD_CHECK(send(fd, hello.data(), hello.size(), 0) == ssize_t(hello.size()));
        const uint8_t half[] = {40, 0, 0, 0, 13, 0};
        CHILD_CHECK(send(fd, half, sizeof half, 0) == sizeof half);
        ready();
        sleep(30);
        return 0;
    });
    auto driver = IdleDriver("Cellbridge", {1, 0});
    ASSERT_TRUE(halfFrame.WaitReady());
    ASSERT_TRUE(driver->WaitReady());
    // Queues an entry for Cellbridge while it is attached. The successor later sees an empty
    // queue, so the entry does not pass to the new driver.
    ASSERT_EQ(DrvWriteQueueFiFo("Cellbridge", 17, 0, 0), 0);
    // Both are killed with SIGKILL and say no goodbye; the server learns of it only from the
    // closed connections.
    halfFrame.Kill();
    driver->Kill();

    // The driver's name is free again once its connection is gone.
    Child successor([](const auto&) {
        const uint16_t stations[] = {1, 0};
        int attached = NEXA_ERR_REFUSED;
        // Retries for up to 2 s (200 times 10 ms) while the attach is refused, since the server
        // may not yet have seen the old connection close.
        for (int i = 0; i < 200 && attached == NEXA_ERR_REFUSED; ++i, usleep(10000)) {
            attached = DosvConnectDrvEx("Cellbridge", "", stations, 0);
        }
        CHILD_CHECK(attached == 0);
        // Starts at 99 so that a call that leaves count untouched cannot pass.
        uint32_t count = 99;
        CHILD_CHECK(DrvQueryQueue(&count) == 0 && count == 0);
        return 0;
    });
    EXPECT_EQ(successor.Finish(), 0);
    std::vector<op::SeenRow> seen;
    ASSERT_EQ(op::ListSeen(seen), 0);
    // Two processes attached under the name, yet it appears once in the seen list.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name, "Cellbridge");
}

TEST_F(RobustnessTest, SharedMemoryExistsExactlyWhileTheServerLives) {
    EXPECT_FALSE(op::ServerLoaded());
    ASSERT_TRUE(StartServer(project_));
    EXPECT_TRUE(op::ServerLoaded());

    // A second server on the same name refuses to start and leaves the first one alone.
    EXPECT_EQ(RunToEnd(NEXAD_PATH, {"--log", (dir_ / "second.log").string(), project_.string()},
                       dir_ / "second.out", dir_ / "second.err", 10000),
              1);
    // The failed second start exits with 1 and leaves the first server loaded.
    EXPECT_TRUE(op::ServerLoaded());

    // A crash leaves the segment behind, but it no longer counts, and the next server takes it.
    StopServer(SIGKILL);
    // The leftover segment of a killed server no longer counts as loaded.
    EXPECT_FALSE(op::ServerLoaded());
    ASSERT_TRUE(StartServer(project_));
    EXPECT_TRUE(op::ServerLoaded());

    EXPECT_EQ(op::Shutdown(), 0);
    EXPECT_EQ(server_->Finish(10000), std::optional<int>(0));
    // Cleared so that TearDown does not signal a server that has already ended.
    server_.reset();
    EXPECT_FALSE(op::ServerLoaded());
    // An orderly shutdown also removes the socket file.
    EXPECT_FALSE(std::filesystem::exists(SocketPath()));
}

TEST_F(RobustnessTest, ABrokenProjectIsRefusedWithItsLine) {
    auto broken = WriteProject("broken.do", "NEXA-DO 1\nobject 1 A type=99\n");
    EXPECT_FALSE(StartServer(broken));
    EXPECT_NE(ReadLog(dir_ / "nexad.log").find("broken.do:2: type must be 0 to 31"),
              std::string::npos);
    EXPECT_FALSE(op::ServerLoaded());
}

}  // namespace
}  // namespace nexa::test
