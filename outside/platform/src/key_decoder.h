// Turns the bytes a terminal sends into Windows key codes (extended key = scan code * 256).
#pragma once

#include <deque>

namespace plat {

// Where the decoder takes its bytes from: the terminal in use, a scripted source in tests.
class ByteSource {
public:
    static constexpr int kNoByte = -2;  // nothing arrived within the time-out
    static constexpr int kEnd = -1;     // no byte will ever come again

    virtual ~ByteSource() = default;
    // The next byte (0..255), kNoByte or kEnd. nTimeoutMs < 0 waits without limit.
    virtual int Read(int nTimeoutMs) = 0;
};

// Decodes the xterm sequences of F1-F10 and Ctrl-F1-F10 and a lone Esc. A sequence it does not
// know is swallowed whole; an Esc followed by anything else than a sequence introducer gives 27
// and then the following bytes as keys of their own.
class KeyDecoder {
public:
    static constexpr int kNoKey = -2;
    static constexpr int kEnd = -1;
    // How long the rest of a sequence may take to follow its Esc.
    static constexpr int kSequenceGapMs = 30;

    explicit KeyDecoder(ByteSource& source) : source_(source) {}

    // What an arrow or any other sequence without a code gives when every key counts.
    static constexpr int kOtherKey = 0xFF00;

    // The next key; waits for the first byte only when bWait. kNoKey when none is ready, kEnd
    // once the source has ended and every key before has been handed out. Sequences without a
    // code are swallowed, or with bEveryKey (a wait for any key) given as kOtherKey.
    int Next(bool bWait, bool bEveryKey = false);

private:
    int NextByte(int nTimeoutMs);
    int DecodeEscape();
    int DecodeSequence(int nIntroducer);

    ByteSource& source_;
    std::deque<int> pushedBack_;
};

}  // namespace plat
