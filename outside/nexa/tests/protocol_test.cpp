// The operation table against the dispatcher that enforces it, and the byte order of the frames.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "project/do_file.h"
#include "server/dispatcher.h"

namespace nexa::test {
namespace {

// Builds a server state from a one-object project and drives the Dispatcher directly with encoded
// requests, with no sockets involved.
class ProtocolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::istringstream text("NEXA-DO 1\nstation 1 \"One\"\nobject 10 A type=3 station=1\n");
        ProjectLoad load = ParseProject(text, "test.do");
        ASSERT_TRUE(load.project);
        state_ = std::make_unique<ServerState>(std::move(*load.project), 0);
        dispatcher_ = std::make_unique<Dispatcher>(*state_, 1);
        Connect();
    }

    // A new connection that has said hello.
    void Connect() {
        // Each connection gets a fresh context and a new id, so a close in one case does not carry
        // into the next.
        client_ = ClientContext{};
        client_.id = ++lastId_;
        ByteWriter hello;
        hello.U32(kMagic);
        hello.U16(kProtocolVersion);
        hello.Text("test");
        // Hello carries the magic number, the protocol version and a client name, and must be
        // answered with a reply.
        ASSERT_EQ(Send(Op::kHello, 0, hello.Data()), Outcome::kReply);
    }

    Outcome Send(Op op, uint16_t flags, const std::vector<uint8_t>& body,
                 int32_t* result = nullptr) {
        // A request is the op code and flags as 16-bit fields followed by the body; the result,
        // when asked for, is the first signed 32-bit value of the reply.
        ByteWriter request;
        request.U16(static_cast<uint16_t>(op));
        request.U16(flags);
        request.Bytes(body);
        ByteWriter reply;
        Outcome outcome = dispatcher_->Handle(client_, request.Data(), reply);
        // Replies shorter than four bytes leave *result untouched.
        if (result && reply.Data().size() >= 4) *result = ByteReader(reply.Data()).I32();
        return outcome;
    }

    std::unique_ptr<ServerState> state_;
    std::unique_ptr<Dispatcher> dispatcher_;
    ClientContext client_;
    uint64_t lastId_ = 0;
};

TEST_F(ProtocolTest, OnlyPostableOperationsMayBePostedAndUnknownOnesClose) {
    for (const OpInfo& info : kOperations) {
        // Every operation not marked postable must close the connection when sent with the posted
        // flag.
        if (info.properties & kPostable) continue;
        Connect();
        EXPECT_EQ(Send(info.op, kRequestPosted, {}), Outcome::kClose) << static_cast<int>(info.op);
    }
    // Numbers without a table entry also close the connection.
    for (uint16_t unknown : {0, 2, 29, 68, 0xFFFF}) {
        ASSERT_EQ(FindOperation(unknown), nullptr);
        Connect();
        EXPECT_EQ(Send(static_cast<Op>(unknown), 0, {}), Outcome::kClose) << unknown;
    }
}

// A well-formed request of every operation that needs a driver is refused without one, and
// nothing else happens.
TEST_F(ProtocolTest, OperationsThatNeedADriverAreRefusedWithoutOne) {
    // A well-formed update for object 10; had it been applied, the object's receipt field would
    // change, which the checks at the end rule out.
    ByteWriter update;
    update.U16(10);
    update.U8(static_cast<uint8_t>(UpdateKind::kReceipt));
    update.U8(0);
    update.U32(0);
    update.U32(0);
    update.U16(7);
    ByteWriter ftrans;
    ftrans.I32(0);
    ftrans.U32(sizeof(FTRANS));
    ftrans.Bytes(std::vector<uint8_t>(sizeof(FTRANS), 0));
    const std::map<Op, std::vector<uint8_t>> bodies = {
        {Op::kDetachDriver, {}},
        {Op::kQueryQueue, {}},
        {Op::kReadQueue, {}},
        {Op::kUpdate, update.Data()},
        {Op::kSetTime, std::vector<uint8_t>(kStationTimeBytes, 1)},
        {Op::kSetStationState, {1, 0, 2, 0}},
        {Op::kFtransReceived, ftrans.Data()},
    };
    for (const OpInfo& info : kOperations) {
        if (!(info.properties & kNeedsDriver)) continue;
        auto body = bodies.find(info.op);
        // An operation newly marked kNeedsDriver fails here until a body for it is added to the
        // map.
        ASSERT_NE(body, bodies.end()) << "no case for op " << static_cast<int>(info.op);
        int32_t result = 0;
        EXPECT_EQ(Send(info.op, 0, body->second, &result), Outcome::kReply)
            << static_cast<int>(info.op);
        EXPECT_EQ(result, NEXA_ERR_REFUSED) << static_cast<int>(info.op);
    }
    // The refused requests left object 10, station 1's state and the station time untouched.
    EXPECT_EQ(state_->Objects().Find(10)->receipt, 0);
    EXPECT_EQ(state_->StationStates()[1], 0);
    EXPECT_FALSE(state_->StationTime());
}

TEST(WireTest, FrameLengthIsLittleEndianWhateverTheHost) {
    uint8_t header[kFrameHeaderBytes];
    // 0x00040302 is written low byte first as 2, 3, 4, 0 on any host.
    PutFrameLength(header, 0x00040302);
    EXPECT_EQ(std::vector<uint8_t>(header, header + 4), (std::vector<uint8_t>{2, 3, 4, 0}));
    EXPECT_EQ(FrameLength(header), 0x00040302u);
}

}  // namespace
}  // namespace nexa::test
