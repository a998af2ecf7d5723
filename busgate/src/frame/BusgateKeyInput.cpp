// Decoding the function keys' escape sequences on a standard input that is not a terminal.
#include "BusgateKeyInput.h"

#include <unistd.h>

#include <algorithm>
#include <string>

#include "platform/clock.h"
#include "platform/console_keys.h"

namespace {

constexpr int kEsc = 0x1B;
constexpr int kFirstF1 = 59;
constexpr int kFirstCtrlF1 = 94;
constexpr int kCtrlModifier = 5;
constexpr int kPollMs = 5;

// Function key 1..10 of "Esc [ n ~" (11..14 as some terminals send F1..F4); 0 for others.
int FunctionOfTilde(int n) {
    switch (n) {
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
            return n - 10;
        case 17:
        case 18:
        case 19:
        case 20:
        case 21:
            return n - 11;
        default:
            return 0;
    }
}

}  // namespace

BusgateKeyInput BusgateKeyInput::FromConsole() {
    auto nextByte = [](int nWaitMs) {
        for (int nWaited = 0;; nWaited += kPollMs) {
            if (plat::KbHit()) return plat::GetKey();
            if (nWaited >= nWaitMs || plat::InputEnded()) return kNoKey;
            plat::SleepMs(kPollMs);
        }
    };
    return BusgateKeyInput(nextByte, ::isatty(STDIN_FILENO) == 0);
}

int BusgateKeyInput::Byte(int nWaitMs) {
    if (!_pushedBack.empty()) {
        const int nByte = _pushedBack.front();
        _pushedBack.pop_front();
        return nByte;
    }
    return _nextByte(nWaitMs);
}

int BusgateKeyInput::Next() {
    for (;;) {
        const int nByte = Byte(0);
        if (nByte != kEsc || !_bDecode) return nByte;
        const int nKey = DecodeEscape();
        if (nKey != kNoKey) return nKey;
        // An unknown sequence was swallowed whole: go on with what follows it.
    }
}

int BusgateKeyInput::DecodeEscape() {
    const int nNext = Byte(kSequenceGapMs);
    if (nNext == '[' || nNext == 'O') return DecodeSequence(nNext);
    if (nNext != kNoKey) _pushedBack.push_back(nNext);
    return kEsc;
}

int BusgateKeyInput::DecodeSequence(int nIntroducer) {
    // Parameter bytes 0x20..0x3F, then one final byte 0x40..0x7E.
    std::string strParams;
    int nFinal = Byte(kSequenceGapMs);
    while (nFinal >= 0x20 && nFinal <= 0x3F) {
        if (strParams.size() < 16) strParams.push_back(static_cast<char>(nFinal));
        nFinal = Byte(kSequenceGapMs);
    }
    if (nFinal < 0x40 || nFinal > 0x7E) {
        if (strParams.empty()) {
            // "Esc [" or "Esc O" typed by hand: Esc, then the rest as keys.
            _pushedBack.push_back(nIntroducer);
            if (nFinal != kNoKey) _pushedBack.push_back(nFinal);
            return kEsc;
        }
        if (nFinal != kNoKey) _pushedBack.push_back(nFinal);
        return kNoKey;
    }
    // "15;5" gives 15 and modifier 5; an empty field counts as 1.
    int anField[2] = {1, 1};
    size_t stField = 0;
    int nValue = -1;
    for (const char ch : strParams + ';') {
        if (ch >= '0' && ch <= '9') {
            nValue = nValue < 0 ? ch - '0' : std::min(nValue * 10 + (ch - '0'), 1000);
        } else {
            if (nValue >= 0 && stField < 2) anField[stField] = nValue;
            nValue = -1;
            ++stField;
        }
    }
    int nFirst = anField[0];
    int nModifier = anField[1];
    if (nIntroducer == 'O' && !strParams.empty()) {
        // "Esc O 5 P": the only parameter is the modifier.
        nModifier = nFirst;
        nFirst = 1;
    }
    int nFunction = 0;
    if (nFinal == '~') {
        nFunction = FunctionOfTilde(nFirst);
    } else if (nFirst == 1 && nFinal >= 'P' && nFinal <= 'S') {
        nFunction = nFinal - 'P' + 1;
    }
    if (nFunction == 0) return kNoKey;
    if (nModifier == 1) return (kFirstF1 + nFunction - 1) * 256;
    if (nModifier == kCtrlModifier) return (kFirstCtrlF1 + nFunction - 1) * 256;
    return kNoKey;
}
