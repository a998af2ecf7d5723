// Keys from a standard input that is no terminal: the function keys' escape sequences as xterm
// sends them are decoded, a lone Esc stays Esc.
#include "BusgateKeyInput.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

namespace {

std::vector<int> Keys(const std::string& strBytes, bool bDecode = true) {
    std::deque<int> bytes(strBytes.begin(), strBytes.end());
    BusgateKeyInput input(
        [&bytes](int) {
            if (bytes.empty()) return BusgateKeyInput::kNoKey;
            const int nByte = static_cast<unsigned char>(bytes.front());
            bytes.pop_front();
            return nByte;
        },
        bDecode);
    std::vector<int> vecKeys;
    for (int nKey; (nKey = input.Next()) != BusgateKeyInput::kNoKey;) vecKeys.push_back(nKey);
    return vecKeys;
}

TEST(BusgateKeyInput, EscapeSequencesOfAScript) {
    const struct {
        std::string strBytes;
        std::vector<int> vecKeys;
    } kCases[] = {
        {"\x1bOP", {59 * 256}},                                      // F1
        {"\x1bOQ\x1b[15~\x1b[17~", {60 * 256, 63 * 256, 64 * 256}},  // F2, F5, F6
        {"\x1b[20~\x1b[21~", {67 * 256, 68 * 256}},                  // F9, F10
        {"\x1b[1;5P\x1bO5Q", {94 * 256, 95 * 256}},                  // Ctrl-F1, Ctrl-F2
        {"\x1b[15;5~\x1b[21;5~", {98 * 256, 103 * 256}},             // Ctrl-F5, Ctrl-F10
        {"\x1b", {27}},                                              // a lone Esc
        {"\x1bx", {27, 'x'}},
        {"a\x1b[Ab", {'a', 'b'}},  // an arrow is dropped
        {"\x1b[1;2P?", {'?'}},     // so is Shift-F1
        {"\x1b[", {27, '['}},
    };
    for (const auto& c : kCases) EXPECT_EQ(Keys(c.strBytes), c.vecKeys) << c.strBytes.substr(1);
    // A terminal's keys come decoded already.
    EXPECT_EQ(Keys("\x1bOP", false), (std::vector<int>{27, 'O', 'P'}));
}

}  // namespace
