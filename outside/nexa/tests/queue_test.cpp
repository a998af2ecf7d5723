// Operator messages reaching a driver process: order, lists and their handles, overflow.
#include <chrono>
#include <cstring>
#include <thread>

#include "nexa/nexa.h"
#include "nexa/nexa_operator.h"
#include "server_fixture.h"

namespace nexa::test {
namespace {

using QueueTest = ServerTest;

// Copies the raw bytes of a vector of plain structs so it can be sent as a message list.
template <typename T>
std::vector<uint8_t> Bytes(const std::vector<T>& items) {
    std::vector<uint8_t> bytes(items.size() * sizeof(T));
    std::memcpy(bytes.data(), items.data(), bytes.size());
    return bytes;
}

// Attaches as a driver serving stations 1 and 2, signals the test process, then polls up to 500
// times at 10 ms until all six messages the test writes are waiting.
int AttachAndWait(const std::function<void()>& ready, const char* name) {
    const uint16_t stations[] = {1, 2, 0};
    CHILD_CHECK(DosvConnectDrvEx(name, "", stations, 0) == 0);
    ready();
    // The operator writes its messages now; wait until all of them are in.
    uint32_t count = 0;
    for (int i = 0; i < 500 && count < 6; ++i) {
        CHILD_CHECK(DrvQueryQueue(&count) == 0);
        usleep(10000);
    }
    CHILD_CHECK(count == 6);
    return 0;
}

TEST_F(QueueTest, MessagesArriveInOrderWithTheirLists) {
    ASSERT_TRUE(StartServer(project_));
    Child driver([](const auto& ready) {
        AttachAndWait(ready, "BUSGATE");
        uint32_t kind = 0, w1 = 0, w2 = 0;
        // LIFO first, then FIFO in writing order.
        CHILD_CHECK(DrvReadQueue(&kind, &w1, &w2) == 0);
        CHILD_CHECK(kind == (127u | 127u << 16) && w1 == 0xFFFFFFFF && w2 == 0);
        CHILD_CHECK(DrvReadQueue(&kind, &w1, &w2) == 0 && kind == 17);

        // Kind 9 arrives with three acknowledgement entries under handle w2; asked for as a
        // relative-limit list, the same handle gives null.
        CHILD_CHECK(DrvReadQueue(&kind, &w1, &w2) == 0 && kind == 9 && w1 == 3);
        ACKNENTRY* ackn = DrvGetAcknList(w2);
        CHILD_CHECK(ackn && ackn[0].usObject == 10 && ackn[2].usStation == 2);
        CHILD_CHECK(DrvGetRelLimits(w2) == nullptr);
        // The driver may write into the list before freeing it; a second free returns
        // NEXA_ERR_HANDLE and the handle no longer resolves.
        ackn[0].usStation = 0xFFFF;
        CHILD_CHECK(FreeAcknList(w2) == 0);
        CHILD_CHECK(FreeAcknList(w2) == NEXA_ERR_HANDLE && DrvGetAcknList(w2) == nullptr);

        // The low 16 bits of kind hold 16 and the high 16 bits the object number 10, as the test
        // wrote them.
        CHILD_CHECK(DrvReadQueue(&kind, &w1, &w2) == 0 && (kind & 0xFFFF) == 16);
        CHILD_CHECK((kind >> 16) == 10 && (w1 >> 16) == 2);
        RELLIMIT* limits = DrvGetRelLimits(w2);
        CHILD_CHECK(limits && limits[1].ucLimit == 4 && limits[1].usDelay2 == 60);
        CHILD_CHECK(FreeRelLimits(w2) == 0);

        CHILD_CHECK(DrvReadQueue(&kind, &w1, &w2) == 0 && kind == 24);
        // The transfer has 16 bytes of room after the FTRANS header; the driver writes six bytes,
        // sets the length and returns it with FoDrvRcv, after which the handle is gone.
        FTRANS* transfer = DrvGetFtrans(w2);
        CHILD_CHECK(transfer && transfer->ulCapacity == 16);
        std::memcpy(reinterpret_cast<uint8_t*>(transfer) + sizeof(FTRANS), "RECIPE", 6);
        transfer->ulLength = 6;
        CHILD_CHECK(FoDrvRcv(w2, 0) == 0 && DrvGetFtrans(w2) == nullptr);

        // Set value 14 addressed by station: object 21 := 99 as an integer.
        CHILD_CHECK(DrvReadQueue(&kind, &w1, &w2) == 0);
        // Written to station 2 rather than to a driver name, the message still reaches this
        // driver, which serves station 2.
        CHILD_CHECK(kind == (14u | 21u << 16) && w1 == 99 && w2 == (2u << 16 | 1));
        // With the queue drained, both the plain read and the variant with a wait argument report
        // NEXA_ERR_EMPTY.
        CHILD_CHECK(DrvReadQueue(&kind, &w1, &w2) == NEXA_ERR_EMPTY);
        CHILD_CHECK(DrvReadQueueEx(&kind, &w1, &w2, 30) == NEXA_ERR_EMPTY);
        return 0;
    });
    // Messages addressed by name or station need the driver attached first.
    ASSERT_TRUE(driver.WaitReady());

    op::Destination busgate{"BUSGATE", -1};
    std::vector<ACKNENTRY> ackn = {{10, 1}, {11, 1}, {20, 2}};
    std::vector<RELLIMIT> limits(2);
    limits[1].ucLimit = 4;
    limits[1].usDelay2 = 60;
    std::vector<uint8_t> transfer(sizeof(FTRANS) + 16);
    FTRANS header{};
    std::memcpy(header.achName, "RECIPE.DAT", 10);
    header.ulCapacity = 16;
    std::memcpy(transfer.data(), &header, sizeof header);

    // Written in this order; the final LIFO message jumps ahead of the five FIFO ones.
    EXPECT_EQ(op::WriteMessage(busgate, false, 17, 0, 0, false, {}), 0);
    EXPECT_EQ(op::WriteMessage(busgate, false, 9, 3, 0, true, Bytes(ackn)), 0);
    EXPECT_EQ(op::WriteMessage(busgate, false, 16 | 10 << 16, 2 << 16 | 1, 0, true, Bytes(limits)),
              0);
    EXPECT_EQ(op::WriteMessage(busgate, false, 24, 0, 0, true, transfer), 0);
    EXPECT_EQ(op::WriteMessage({"", 2}, false, 14 | 21 << 16, 99, 2 << 16 | 1, false, {}), 0);
    EXPECT_EQ(op::WriteMessage(busgate, true, 127 | 127 << 16, 0xFFFFFFFF, 0, false, {}), 0);
    EXPECT_EQ(driver.Finish(), 0);

    // The driver ended and its connection with it; the server notices the closed socket on its
    // next pass, which may come just after the child has been reaped.
    std::vector<op::DriverRow> drivers;
    for (int nTry = 0; nTry < 200; ++nTry) {
        drivers.clear();
        ASSERT_EQ(op::ListDrivers(drivers), 0);
        if (drivers.empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(drivers.empty());
    std::vector<op::SeenRow> seen;
    ASSERT_EQ(op::ListSeen(seen), 0);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].state, 2);  // lost: it ended without detaching
}

TEST_F(QueueTest, WrongListsAndDestinationsAreRefused) {
    ASSERT_TRUE(StartServer(project_));
    auto driver = IdleDriver("Cellbridge", {1, 0});
    ASSERT_TRUE(driver->WaitReady());
    op::Destination cell{"Cellbridge", -1};
    std::vector<ACKNENTRY> ackn = {{10, 1}, {11, 1}};
    // Each case is one write with its exact expected result; the last two succeed, one with an
    // empty relative-limit list and one whose count of 2 matches its two entries.
    struct Case {
        op::Destination to;
        uint32_t kind, w1;
        bool hasList;
        std::vector<uint8_t> list;
        int result;
    } cases[] = {
        {cell, 9, 3, true, Bytes(ackn), NEXA_ERR_ARGUMENT},   // count does not match
        {cell, 9, 0, true, {}, NEXA_ERR_ARGUMENT},            // empty acknowledgement list
        {cell, 17, 0, true, Bytes(ackn), NEXA_ERR_ARGUMENT},  // type carries no list
        {cell, 24, 0, true, std::vector<uint8_t>(10), NEXA_ERR_ARGUMENT},  // short transfer
        {{"BUSGATE", -1}, 17, 0, false, {}, NEXA_ERR_NO_DRIVER},
        {{"", 2}, 17, 0, false, {}, NEXA_ERR_NO_DRIVER},  // no driver serves station 2
        {{"", 1}, 16 | 10 << 16, 1, true, {}, 0},         // zero relative limits
        {cell, 9, 2, true, Bytes(ackn), 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(op::WriteMessage(c.to, false, c.kind, c.w1, 0, c.hasList, c.list), c.result)
            << "message " << c.kind << " to '" << c.to.driver << "'";
    }
    driver->Kill();
}

TEST_F(QueueTest, OverflowIsRefusedAndCounted) {
    ASSERT_TRUE(StartServer(project_));
    auto driver = IdleDriver("Cellbridge", {1, 0});
    ASSERT_TRUE(driver->WaitReady());
    // 4096 FIFO messages fill the queue; the next FIFO and a LIFO write are both refused, and each
    // refusal counts, giving 2 overflows.
    for (uint32_t i = 0; i < 4096; ++i) {
        ASSERT_EQ(DrvWriteQueueFiFo("Cellbridge", 17, i, 0), 0);
    }
    EXPECT_EQ(DrvWriteQueueFiFo("Cellbridge", 17, 0, 0), NEXA_ERR_QUEUE_FULL);
    EXPECT_EQ(DrvWriteQueueLiFo("Cellbridge", 127 | 127 << 16, 0xFFFFFFFF, 0), NEXA_ERR_QUEUE_FULL);
    std::vector<op::DriverRow> drivers;
    ASSERT_EQ(op::ListDrivers(drivers), 0);
    ASSERT_EQ(drivers.size(), 1u);
    EXPECT_EQ(drivers[0].queued, 4096u);
    EXPECT_EQ(drivers[0].overflows, 2u);
    driver->Kill();
}

}  // namespace
}  // namespace nexa::test
