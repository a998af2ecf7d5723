// Held-back entries come back in tree order across many runs: key bytes first (also those past
// the sixteen compared as numbers), then record numbers; a unique tree keeps each key's first.
#include "cdx_pending.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace xbase::cdx {
namespace {

struct PendingCase {
    size_t keyLength;
    bool unique;
    bool recordOrder;  // entries arrive in ascending record numbers, as appends give them
};

class PendingEntriesOrder : public ::testing::TestWithParam<PendingCase> {};

TEST_P(PendingEntriesOrder, MatchesASortOfAllEntries) {
    const auto [keyLength, unique, recordOrder] = GetParam();
    std::mt19937 random(7);
    // Two distinct bytes, so keys repeat and share long prefixes, the tails included; short
    // keys get their fill byte added.
    std::uniform_int_distribution<int> byte(0, 1);
    std::uniform_int_distribution<size_t> length(0, keyLength);
    PendingEntries pending(keyLength, ' ');
    std::vector<std::pair<std::string, uint32_t>> expected;
    for (uint32_t i = 0; i < 100000; ++i) {
        std::string key;
        for (size_t n = length(random); key.size() < n;) {
            key += static_cast<char>('a' + byte(random));
        }
        uint32_t recNo = !recordOrder && i % 1000 == 999 ? i / 2 : i + 1;
        pending.add(key, recNo);
        key.resize(keyLength, ' ');
        expected.emplace_back(key, recNo);
    }
    std::sort(expected.begin(), expected.end());
    if (unique) {
        auto sameKey = [](const auto& a, const auto& b) { return a.first == b.first; };
        expected.erase(std::unique(expected.begin(), expected.end(), sameKey), expected.end());
    }
    PendingEntries::Reader reader = pending.take(unique);
    EXPECT_TRUE(pending.empty());
    std::string_view key;
    uint32_t recNo = 0;
    size_t at = 0;
    while (reader.next(key, recNo)) {
        ASSERT_LT(at, expected.size());
        ASSERT_EQ(std::string(key), expected[at].first) << "entry " << at;
        ASSERT_EQ(recNo, expected[at].second) << "entry " << at;
        ++at;
    }
    EXPECT_EQ(at, expected.size());
}

INSTANTIATE_TEST_SUITE_P(KeyLengths, PendingEntriesOrder,
                         ::testing::Values(PendingCase{1, false, true}, PendingCase{8, false, true},
                                           PendingCase{8, false, false},
                                           PendingCase{10, true, true},
                                           PendingCase{16, false, true},
                                           PendingCase{17, true, false},
                                           PendingCase{40, false, true}),
                         [](const ::testing::TestParamInfo<PendingCase>& param) {
                             return "Length" + std::to_string(param.param.keyLength) +
                                    (param.param.unique ? "Unique" : "") +
                                    (param.param.recordOrder ? "" : "Unordered");
                         });

}  // namespace
}  // namespace xbase::cdx
