// KrQueue: delivery under several producers and consumers, PutFront, the event rule and TryGet.
#include "kr/KrQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "PoolReserved.h"
#include "kr/QueueEntry.h"

namespace {

using KrQueueTest = PoolReserved;

// Producers use kinds 0 to 3, so -1 never clashes with data. Each consumer leaves after the first
// stop entry it takes.
constexpr int32_t kStop = -1;

TEST_F(KrQueueTest, EveryElementArrivesOnceAndInPutOrderPerProducer) {
    constexpr int kProducers = 4;
    constexpr int kConsumers = 3;
    constexpr int kPerProducer = 20000;
    KrQueue<QueueEntry> queue(false);

    // Each consumer records what it got; one consumer's removals are serialised by the queue, so
    // it must see every producer's elements in rising order.
    std::vector<std::vector<QueueEntry>> aReceived(kConsumers);
    std::vector<std::thread> consumers;
    for (int c = 0; c < kConsumers; ++c) {
        // Each consumer fills only its own vector, so no locking is needed around push_back.
        consumers.emplace_back([&queue, &received = aReceived[c]] {
            for (;;) {
                const QueueEntry entry = queue.Get();
                if (entry._lKind == kStop) return;
                received.push_back(entry);
            }
        });
    }
    std::vector<std::thread> producers;
    for (int p = 0; p < kProducers; ++p) {
        producers.emplace_back([&queue, p] {
            // The entry's kind is the producer number and its first value is the running index, so
            // order and completeness can be checked per producer.
            for (int i = 0; i < kPerProducer; ++i) queue.Put({p, i, 0});
        });
    }
    for (std::thread& t : producers) t.join();
    // The stop entries are put only after all producers have joined, so they queue behind every
    // data element. Each consumer takes exactly one and returns, and three entries cover three
    // consumers.
    for (int c = 0; c < kConsumers; ++c) queue.Put({kStop, 0, 0});
    for (std::thread& t : consumers) t.join();

    // Counts each (producer, index) pair. Every count must be exactly 1, meaning nothing was lost
    // and nothing was delivered twice.
    std::vector<std::vector<int>> aSeen(kProducers, std::vector<int>(kPerProducer, 0));
    for (const std::vector<QueueEntry>& received : aReceived) {
        std::vector<int> anLast(kProducers, -1);
        for (const QueueEntry& entry : received) {
            // ASSERT stops at the first element out of order instead of reporting every later one.
            ASSERT_GT(entry._lValue1, anLast[entry._lKind]) << "producer " << entry._lKind;
            anLast[entry._lKind] = entry._lValue1;
            ++aSeen[entry._lKind][entry._lValue1];
        }
    }
    for (int p = 0; p < kProducers; ++p) {
        for (int i = 0; i < kPerProducer; ++i) ASSERT_EQ(aSeen[p][i], 1) << p << "/" << i;
    }
    // The three stop entries were taken too, so the queue is empty.
    EXPECT_EQ(queue.GetCount(), 0);
}

TEST_F(KrQueueTest, PutFrontOvertakesWaitingElements) {
    KrQueue<int> queue(false);
    queue.Put(1);
    queue.Put(2);
    // PutFront goes ahead of the elements already waiting, so the order becomes 3, 1, 2.
    queue.PutFront(3);
    EXPECT_EQ(queue.GetCount(), 3);
    EXPECT_EQ(queue.Get(), 3);
    EXPECT_EQ(queue.Get(), 1);
    EXPECT_EQ(queue.Get(), 2);
}

TEST_F(KrQueueTest, TryGetOnEmptyQueueReturnsNothing) {
    KrQueue<QueueEntry> queue(true);
    bool bGot = true;
    // With a timeout of 0 on an empty queue, TryGet returns at once with bGot false and an entry
    // whose fields are all zero.
    QueueEntry entry = queue.TryGet(0, bGot);
    EXPECT_FALSE(bGot);
    EXPECT_EQ(entry._lKind | entry._lValue1 | entry._lValue2, 0);

    // Emptying the queue must reset the event; otherwise this TryGet would spin forever.
    queue.PutFront({5, 6, 7});
    entry = queue.TryGet(0, bGot);
    EXPECT_TRUE(bGot);
    EXPECT_EQ(entry._lValue2, 7);
    // After the only element has been taken, the queue reads as empty again.
    queue.TryGet(0, bGot);
    EXPECT_FALSE(bGot);
}

TEST_F(KrQueueTest, TryGetWaitsForALaterPut) {
    KrQueue<int> queue(false);
    // The Put may happen before or after TryGet begins waiting; either way the element arrives
    // well within the 60000 timeout. join comes before the checks so the thread has finished.
    std::thread producer([&queue] { queue.Put(42); });
    bool bGot = false;
    const int n = queue.TryGet(60000, bGot);
    producer.join();
    EXPECT_TRUE(bGot);
    EXPECT_EQ(n, 42);
}

}  // namespace
