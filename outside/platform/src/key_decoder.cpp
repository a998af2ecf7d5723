#include "key_decoder.h"

#include <string>

namespace plat {
namespace {

constexpr int kEsc = 0x1B;
constexpr int kFirstF1 = 59;      // scan codes F1..F10 = 59..68
constexpr int kFirstCtrlF1 = 94;  // Ctrl-F1..Ctrl-F10 = 94..103
constexpr int kCtrlModifier = 5;  // xterm "1 + modifier bits" with only Ctrl

// Function key number 1..10 for "ESC [ n ~" (n from xterm, and 11-14 as rxvt sends F1-F4).
int FunctionKeyOfTilde(int n) {
    switch (n) {
        case 11:
            return 1;
        case 12:
            return 2;
        case 13:
            return 3;
        case 14:
            return 4;
        case 15:
            return 5;
        case 17:
            return 6;
        case 18:
            return 7;
        case 19:
            return 8;
        case 20:
            return 9;
        case 21:
            return 10;
        default:
            return 0;
    }
}

// Function key number 1..4 for the final byte of "ESC O P" or "ESC [ 1 ; 5 P".
int FunctionKeyOfLetter(int nFinal) {
    return nFinal >= 'P' && nFinal <= 'S' ? nFinal - 'P' + 1 : 0;
}

// Parameters of a sequence: "15;5" gives {15, 5}; an empty field counts as 1 (xterm's default).
void ParseParameters(const std::string& params, int& nFirst, int& nModifier) {
    nFirst = 1;
    nModifier = 1;
    int nField = 0;
    int nValue = -1;
    for (char ch : params + ';') {
        if (ch >= '0' && ch <= '9') {
            nValue = (nValue < 0 ? 0 : nValue * 10) + (ch - '0');
            if (nValue > 1000) nValue = 1000;  // no key number is that large; keeps it bounded
        } else {
            if (nValue >= 0) (nField == 0 ? nFirst : nModifier) = nValue;
            nValue = -1;
            ++nField;
        }
    }
}

}  // namespace

int KeyDecoder::NextByte(int nTimeoutMs) {
    if (!pushedBack_.empty()) {
        int nByte = pushedBack_.front();
        pushedBack_.pop_front();
        return nByte;
    }
    return source_.Read(nTimeoutMs);
}

int KeyDecoder::Next(bool bWait, bool bEveryKey) {
    for (;;) {
        int nByte = NextByte(bWait ? -1 : 0);
        if (nByte == ByteSource::kNoByte) return kNoKey;
        if (nByte == ByteSource::kEnd) return kEnd;
        if (nByte != kEsc) return nByte;
        int nKey = DecodeEscape();
        if (nKey != kNoKey) return nKey;
        if (bEveryKey) return kOtherKey;
        // An unknown sequence was swallowed: look for the next key the same way.
    }
}

int KeyDecoder::DecodeEscape() {
    int nNext = NextByte(kSequenceGapMs);
    if (nNext == '[' || nNext == 'O') return DecodeSequence(nNext);
    // A lone Esc, or Esc followed by an ordinary key: Esc now, that key next time.
    if (nNext >= 0 || nNext == ByteSource::kEnd) pushedBack_.push_back(nNext);
    return kEsc;
}

int KeyDecoder::DecodeSequence(int nIntroducer) {
    // Parameter bytes 0x20..0x3F, then one final byte 0x40..0x7E (ECMA-48).
    std::string params;
    int nFinal = NextByte(kSequenceGapMs);
    while (nFinal >= 0x20 && nFinal <= 0x3F) {
        if (params.size() < 16) params.push_back(static_cast<char>(nFinal));
        nFinal = NextByte(kSequenceGapMs);
    }
    if (nFinal < 0x40 || nFinal > 0x7E) {
        if (params.empty() && (nFinal == ByteSource::kNoByte || nFinal == ByteSource::kEnd)) {
            // "Esc [" or "Esc O" typed by hand: Esc, then the second byte as a key.
            pushedBack_.push_back(nIntroducer);
            if (nFinal == ByteSource::kEnd) pushedBack_.push_back(nFinal);
            return kEsc;
        }
        if (nFinal >= 0 || nFinal == ByteSource::kEnd) pushedBack_.push_back(nFinal);
        return kNoKey;  // a broken sequence is dropped
    }
    int nFirst = 1;
    int nModifier = 1;
    ParseParameters(params, nFirst, nModifier);
    if (nIntroducer == 'O' && !params.empty()) {
        // Some terminals send Ctrl-F1 as "Esc O 5 P": the only parameter is the modifier.
        nModifier = nFirst;
        nFirst = 1;
    }
    const int nFunction = nFinal == '~' ? FunctionKeyOfTilde(nFirst)
                                        : (nFirst == 1 ? FunctionKeyOfLetter(nFinal) : 0);
    if (nFunction == 0) return kNoKey;
    if (nModifier == 1) return (kFirstF1 + nFunction - 1) * 256;
    if (nModifier == kCtrlModifier) return (kFirstCtrlF1 + nFunction - 1) * 256;
    return kNoKey;
}

}  // namespace plat
