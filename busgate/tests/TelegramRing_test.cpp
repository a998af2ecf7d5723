// The word ring: its size rule, its free-space rule and elements that wrap around its end.
#include "transport/TelegramRing.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace {

TEST(TelegramRing, SizeRule) {
    const struct {
        uint32_t ulBytes;
        uint32_t ulWords;
    } aCases[] = {{0, 4096},      {8191, 4096},     {8192, 4096},     {8194, 4097},
                  {65536, 32768}, {262145, 131072}, {262146, 131072}, {1000000, 131072}};
    for (const auto& c : aCases)
        EXPECT_EQ(TelegramRing::SizeWords(c.ulBytes), c.ulWords) << c.ulBytes;
}

std::vector<uint8_t> Telegram(uint16_t usLength, uint8_t ucSeed) {
    std::vector<uint8_t> telegram(usLength);
    for (uint16_t us = 0; us < usLength; ++us) telegram[us] = static_cast<uint8_t>(ucSeed + us);
    return telegram;
}

// Elements of odd and even lengths go round a small ring several times; each comes out whole and
// in order, and the free words always equal the size less the words in use.
TEST(TelegramRing, ElementsWrapAroundTheEndWhole) {
    for (uint32_t ulWords : {64u, 67u, 4096u}) {
        TelegramRing ring(ulWords);
        std::deque<std::vector<uint8_t>> expected;
        uint32_t ulUsed = 0;
        for (int n = 0; n < 400; ++n) {
            const uint16_t usLength = static_cast<uint16_t>(7 + n % 23);
            const auto telegram = Telegram(usLength, static_cast<uint8_t>(n));
            const uint32_t ulElement = TelegramRing::ElementWords(2, usLength);
            const uint16_t ausHeader[2] = {usLength, static_cast<uint16_t>(n % 2)};
            if (ring.Write(ausHeader, telegram.data(), usLength)) {
                expected.push_back(telegram);
                ulUsed += ulElement;
            } else {
                EXPECT_GE(ulElement, ring.FreeWords()) << "refused with room left";
            }
            ASSERT_EQ(ring.FreeWords(), ulWords - ulUsed);
            if (n % 3 == 2 && !expected.empty()) {
                const uint16_t usRead = ring.PeekWord(0);
                std::vector<uint8_t> got(usRead);
                ring.PeekBytes(2, got.data(), usRead);
                ASSERT_EQ(got, expected.front()) << "ring of " << ulWords << " words, step " << n;
                expected.pop_front();
                ring.Advance(TelegramRing::ElementWords(2, usRead));
                ulUsed -= TelegramRing::ElementWords(2, usRead);
            }
        }
        EXPECT_EQ(ring.Empty(), expected.empty());
    }
}

// A ring filled to its last free word reads as full, not as empty; the 0 word follows the last
// element.
TEST(TelegramRing, FullRingIsNotEmpty) {
    TelegramRing ring(16);
    const auto telegram = Telegram(20, 1);  // 1 + 10 words
    const uint16_t ausHeader[1] = {20};
    ASSERT_TRUE(ring.Write(ausHeader, telegram.data(), 20));
    EXPECT_EQ(ring.FreeWords(), 5u);
    EXPECT_EQ(ring.PeekWord(11), 0);
    const auto small = Telegram(8, 2);  // 1 + 4 words: would leave no word for the 0 word
    const uint16_t ausSmall[1] = {8};
    EXPECT_FALSE(ring.Write(ausSmall, small.data(), 8));
    const uint16_t ausFits[1] = {6};  // 1 + 3 words
    EXPECT_TRUE(ring.Write(ausFits, small.data(), 6));
    EXPECT_FALSE(ring.Empty());
    EXPECT_EQ(ring.FreeWords(), 1u);
}

}  // namespace
