// The keys of the console as the debug session reads them. On a terminal the platform decodes the
// function keys itself; on a standard input that is not a terminal (a pipe, a script) its bytes
// come as they stand, so the escape sequences a terminal sends for F1..F10 and Ctrl-F1..Ctrl-F10
// are decoded here the same way. An Esc that no '[' or 'O' follows within 50 ms is the Esc key.
#pragma once

#include <deque>
#include <functional>

class BusgateKeyInput {
public:
    static constexpr int kNoKey = -1;
    static constexpr int kSequenceGapMs = 50;

    // nextByte(nWaitMs) gives the next byte, or kNoKey when none came within the time (0: only
    // what is waiting). bDecode: decode escape sequences (standard input is no terminal).
    BusgateKeyInput(std::function<int(int)> nextByte, bool bDecode)
        : _nextByte(std::move(nextByte)), _bDecode(bDecode) {}

    // The keys of standard input through plat::KbHit and plat::GetKey.
    static BusgateKeyInput FromConsole();

    // The next key, or kNoKey when none is waiting.
    int Next();

private:
    int Byte(int nWaitMs);
    int DecodeEscape();
    int DecodeSequence(int nIntroducer);

    std::function<int(int)> _nextByte;
    bool _bDecode;
    std::deque<int> _pushedBack;
};
