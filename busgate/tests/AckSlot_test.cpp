// Acknowledgement of broadcasts: at once, collected in a slot, and never for a telegram the
// receive ring could not store.
#include <gtest/gtest.h>

#include <vector>

#include "TransportFixture.h"
#include "linkcore/fdl_rb.h"
#include "linkcore/telegram.h"
#include "transport/AckSlots.h"
#include "transport/Receiver.h"

namespace {

using AckSlot = TransportTest;

// An indication block as the access layer delivers it: the telegram at 92.
std::vector<uint8_t> Indication(const std::vector<uint8_t>& telegram) {
    std::vector<uint8_t> block(FDL_RB_SIZE, 0);
    block[FDL_RB_OPCODE] = FDL_OPCODE_INDICATION;
    FdlPut16(block.data(), FDL_RB_LENGTH, static_cast<uint16_t>(telegram.size() + 14));
    block[FDL_RB_RECEIVE_LENGTH] = static_cast<uint8_t>(telegram.size() + 2);
    std::copy(telegram.begin(), telegram.end(), block.begin() + FDL_RB_TELEGRAM);
    return block;
}

// A value telegram from station 5 to all stations, with its sequence number.
std::vector<uint8_t> Broadcast(uint8_t ucSequence, uint8_t ucRepeat = 0) {
    return {127, 5, ucSequence, ucRepeat, 0, 0, 5, 0, 12, 8, 0x03, 0xE9, 0, 0, 0, 1, 0, 0};
}

TEST_F(AckSlot, BelowTwentyMsEveryBroadcastIsAcknowledgedAtOnce) {
    g_config.AckDelay = 19;
    ASSERT_TRUE(HandOverIndication(1, Indication(Broadcast(7, 1)).data()));
    ASSERT_TRUE(HandOverIndication(1, Indication(Broadcast(8)).data()));
    EXPECT_FALSE(AckSlotsInUse());
    const auto acks = Drain(1);
    ASSERT_EQ(acks.size(), 2u);
    EXPECT_EQ(acks[0], (std::vector<uint8_t>{5, kOwnAddress, 0, 0, 0, 0, 1, 0, 8, 4, 5, 7, 1, 0}));
    EXPECT_EQ(acks[1], (std::vector<uint8_t>{5, kOwnAddress, 1, 0, 0, 0, 1, 0, 8, 4, 5, 8, 0, 0}));
    EXPECT_TRUE(Drain(0).empty());
}

TEST_F(AckSlot, BroadcastsWithinTheDelayShareOneTelegram) {
    g_config.AckDelay = 100;
    for (uint8_t uc = 1; uc <= 3; ++uc)
        ASSERT_TRUE(HandOverIndication(0, Indication(Broadcast(uc)).data()));
    AgeAckSlots(60);
    EXPECT_TRUE(AckSlotsInUse());
    EXPECT_TRUE(Drain(0).empty());
    AgeAckSlots(40);
    EXPECT_FALSE(AckSlotsInUse());
    const auto acks = Drain(0);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0], (std::vector<uint8_t>{5, kOwnAddress, 0, 0, 0, 0, 1, 0, 16, 4,  //
                                             5, 1,           0, 0, 5, 2, 0, 0, 5,  3, 0, 0}));
}

// A slot holds records up to a block of 228 bytes; the next record opens a new slot, and slots
// are sent in the order they were opened.
TEST_F(AckSlot, FullSlotOpensTheNextOne) {
    g_config.AckDelay = 100;
    for (int n = 0; n < 60; ++n)
        ASSERT_EQ(AddAck(0, 5, 1, Broadcast(static_cast<uint8_t>(n)).data()), 0);
    AgeAckSlots(100);
    const auto acks = Drain(0);
    ASSERT_EQ(acks.size(), 2u);
    EXPECT_EQ(TgGet16(acks[0].data() + 7), 228);
    EXPECT_EQ(acks[0][6 + 224 + 1], 55);  // the last record of the first slot
    EXPECT_EQ(TgGet16(acks[1].data() + 7), 8 + 3 * 4);
}

// The station repeats what was not acknowledged, so a broadcast the ring had no room for must
// not be acknowledged.
TEST_F(AckSlot, FullReceiveRingDoesNotAcknowledge) {
    g_config.AckDelay = 19;
    int cStored = 0;
    while (HandOverIndication(0, Indication(Broadcast(static_cast<uint8_t>(cStored))).data()))
        ++cStored;
    EXPECT_LT(ReceiveRing()->FreeWords(), 18u + 512u);
    EXPECT_EQ(Drain(0).size(), static_cast<size_t>(cStored));
}

TEST_F(AckSlot, DirectedTelegramsAndAcknowledgementsAreNotAcknowledged) {
    g_config.AckDelay = 19;
    auto directed = Broadcast(1);
    directed[0] = kOwnAddress;
    auto ack = Broadcast(2);
    ack[6] = 1;
    auto time = Broadcast(3);
    time[0] = 128;
    time[6] = 3;
    EXPECT_TRUE(HandOverIndication(0, Indication(directed).data()));
    EXPECT_TRUE(HandOverIndication(0, Indication(ack).data()));
    EXPECT_TRUE(HandOverIndication(0, Indication(time).data()));
    const auto acks = Drain(0);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0][11], 3) << "only the time broadcast";
}

}  // namespace
