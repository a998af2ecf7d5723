// Delays as delay bytes and back.
#include "DelayByte.h"

#include <gtest/gtest.h>

namespace {

// Up to 120 the byte is the seconds; above that, bit 7 is set and the low seven bits hold seconds
// / 30 truncated and capped at 127: 121 gives 4, so 0x84, and 4000 gives 133, so 0xFF.
TEST(DelayByte, SecondsUpTo120PlainAboveInHalfMinutes) {
    const struct {
        uint16_t usSeconds;
        uint8_t ucByte;
    } kCases[] = {
        {0, 0},
        {1, 1},
        {120, 120},
        {121, 0x84},
        {150, 0x85},
        {3810, 0xFF},
        {3839, 0xFF},
        {4000, 0xFF},  // more half-minutes than 7 bits hold: the
                       // longest delay
        {65535, 0xFF},
    };
    for (const auto& c : kCases) EXPECT_EQ(EncodeDelay(c.usSeconds), c.ucByte) << c.usSeconds;
}

// Bytes without bit 7 are read as seconds, even 121 to 127; with bit 7, the low seven bits times
// 30: 0xFF gives 127 * 30 = 3810.
TEST(DelayByte, ReceivedBytesWithBit7AreHalfMinutes) {
    EXPECT_EQ(DecodeDelay(0), 0);
    EXPECT_EQ(DecodeDelay(120), 120);
    EXPECT_EQ(DecodeDelay(127), 127);
    EXPECT_EQ(DecodeDelay(0x80), 0);
    EXPECT_EQ(DecodeDelay(0x84), 120);
    EXPECT_EQ(DecodeDelay(0xFF), 3810);
}

}  // namespace
