// The transport's threads at work together: two receivers hand broadcasts over while the timer
// thread ages and flushes the acknowledgement slots, the work-out thread empties the receive
// ring and the test reads the transmit rings as the transmitters would. Run under
// ThreadSanitizer this also checks what the threads share.
#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <thread>
#include <vector>

#include "TransportFixture.h"
#include "linkcore/fdl_rb.h"
#include "transport/AckSlots.h"
#include "transport/Receiver.h"
#include "transport/WorkOut.h"

namespace {

class TransportThreads : public TransportTest {
protected:
    void TearDown() override {
        StopFlag.store(0);
        TransportTest::TearDown();
    }
};

// A broadcast of skipped records (type 9) from station 5.
std::vector<uint8_t> Indication(uint8_t ucSequence) {
    const uint8_t aucTelegram[] = {127, 5, ucSequence, 0, 0, 0, 9, 0, 6, 2, 0, 0};
    std::vector<uint8_t> block(FDL_RB_SIZE, 0);
    FdlPut16(block.data(), FDL_RB_LENGTH, sizeof aucTelegram + 14);
    block[FDL_RB_RECEIVE_LENGTH] = sizeof aucTelegram + 2;
    std::copy(std::begin(aucTelegram), std::end(aucTelegram), block.begin() + FDL_RB_TELEGRAM);
    return block;
}

TEST_F(TransportThreads, EveryStoredBroadcastIsAcknowledgedOnce) {
    g_config.AckDelay = 40;
    constexpr int kPerBus = 200;
    std::atomic<int> acStored[kBusCount] = {};
    std::map<std::pair<int, int>, int> acked;  // (bus, sequence) -> acknowledgements
    auto take = [&](int nBus) {
        for (const auto& telegram : Drain(nBus))
            for (size_t st = 10; st + 4 <= telegram.size(); st += 4)
                ++acked[{nBus, telegram[st + 1]}];
    };
    std::thread timer(TimerThread);
    std::thread workOut(WorkOutThread);
    std::atomic<int> cReceiving{kBusCount};
    std::vector<std::thread> receivers;
    for (int nBus = 0; nBus < kBusCount; ++nBus) {
        receivers.emplace_back([nBus, &acStored, &cReceiving] {
            for (int n = 0; n < kPerBus; ++n) {
                if (HandOverIndication(static_cast<uint8_t>(nBus),
                                       Indication(static_cast<uint8_t>(n)).data()))
                    ++acStored[nBus];
                if (n % 20 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(15));
            }
            --cReceiving;
        });
    }
    while (cReceiving.load() > 0) {
        take(0);
        take(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto& receiver : receivers) receiver.join();
    for (int n = 0; n < 200 && !ReceiveRing()->Empty(); ++n)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    StopFlag.store(1);
    timer.join();
    workOut.join();
    AgeAckSlots(1000);
    take(0);
    take(1);
    EXPECT_TRUE(ReceiveRing()->Empty()) << "the work-out thread keeps up";
    for (int nBus = 0; nBus < kBusCount; ++nBus) {
        EXPECT_EQ(acStored[nBus].load(), kPerBus);
        for (int n = 0; n < kPerBus; ++n) EXPECT_EQ((acked[{nBus, n}]), 1) << nBus << " " << n;
    }
}

}  // namespace
