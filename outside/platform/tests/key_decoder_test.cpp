// Decoding of terminal byte sequences into Windows key codes.
#include "key_decoder.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

constexpr int kGap = plat::ByteSource::kNoByte;  // a pause longer than the sequence gap

class ScriptedSource : public plat::ByteSource {
public:
    explicit ScriptedSource(std::vector<int> script) : script_(script.begin(), script.end()) {}
    int Read(int nTimeoutMs) override {
        while (!script_.empty()) {
            const int nByte = script_.front();
            script_.pop_front();
            if (nByte != kGap || nTimeoutMs >= 0) return nByte;  // a blocking read outlasts a pause
        }
        return kEnd;
    }

private:
    std::deque<int> script_;
};

std::vector<int> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

std::vector<int> DecodeAll(std::vector<int> script) {
    ScriptedSource source(std::move(script));
    plat::KeyDecoder decoder(source);
    std::vector<int> keys;
    for (int nKey; (nKey = decoder.Next(true)) != plat::KeyDecoder::kEnd;) keys.push_back(nKey);
    return keys;
}

TEST(KeyDecoder, FunctionKeysAndEscape) {
    struct Case {
        std::vector<int> script;
        std::vector<int> keys;
    };
    const std::vector<Case> cases = {
        {Bytes("a\r"), {'a', 13}},
        {Bytes("\x1bOP"), {59 * 256}},
        {Bytes("\x1bOS"), {62 * 256}},
        {Bytes("\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~"),
         {63 * 256, 64 * 256, 65 * 256, 66 * 256, 67 * 256, 68 * 256}},
        {Bytes("\x1b[1;5P\x1b[1;5S"), {94 * 256, 97 * 256}},
        {Bytes("\x1b[15;5~\x1b[21;5~"), {98 * 256, 103 * 256}},
        {Bytes("\x1bO5Q"), {95 * 256}},
        {Bytes("\x1b[11~"), {59 * 256}},
        // A lone Esc: nothing follows in time, or input ends.
        {{0x1b, kGap, 'x'}, {27, 'x'}},
        {Bytes("\x1b"), {27}},
        // Esc then an ordinary key, and Esc typed twice before F1.
        {Bytes("\x1bx"), {27, 'x'}},
        {Bytes("\x1b\x1bOP"), {27, 59 * 256}},
        // "Esc [" typed by hand.
        {{0x1b, '[', kGap, 'y'}, {27, '[', 'y'}},
        // Sequences that are not F1-F10 or Ctrl-F1-F10 are dropped whole.
        {Bytes("\x1b[Ab\x1b[1;2Pc\x1b[16~d\x1b[15;3~e\x1b[99999999~f"), {'b', 'c', 'd', 'e', 'f'}},
        // A sequence broken off by a pause is dropped; what follows is read as keys.
        {{0x1b, '[', '1', kGap, 'z'}, {'z'}},
    };
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(DecodeAll(cases[i].script), cases[i].keys) << "case " << i;
}

TEST(KeyDecoder, PollingDoesNotWaitForAFirstByte) {
    ScriptedSource source({kGap, 'k'});
    plat::KeyDecoder decoder(source);
    EXPECT_EQ(decoder.Next(false), plat::KeyDecoder::kNoKey);
    EXPECT_EQ(decoder.Next(false), 'k');
    EXPECT_EQ(decoder.Next(false), plat::KeyDecoder::kEnd);
}

// A wait for any key ends on an arrow as well: the sequence is one key, taken whole.
TEST(KeyDecoder, EveryKeyCountsWhenAnyKeyIsAwaited) {
    ScriptedSource source(Bytes("\x1b[A\x1b[1;2Px\x1bOP"));
    plat::KeyDecoder decoder(source);
    EXPECT_EQ(decoder.Next(true, true), plat::KeyDecoder::kOtherKey);
    EXPECT_EQ(decoder.Next(true, true), plat::KeyDecoder::kOtherKey);
    EXPECT_EQ(decoder.Next(true, true), 'x');
    EXPECT_EQ(decoder.Next(true, true), 59 * 256);
    EXPECT_EQ(decoder.Next(true, true), plat::KeyDecoder::kEnd);
}

}  // namespace
