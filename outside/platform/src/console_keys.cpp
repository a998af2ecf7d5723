#include "platform/console_keys.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>

#include "key_decoder.h"
#include "terminal_mode.h"

namespace plat {
namespace {

// Standard input, read in blocks and handed out byte by byte.
class StdinSource : public ByteSource {
public:
    int Read(int nTimeoutMs) override {
        if (stNext_ < stHave_) return buffer_[stNext_++];
        if (bEnded_) return kEnd;
        pollfd pfd{STDIN_FILENO, POLLIN, 0};
        int nReady;
        do {
            nReady = poll(&pfd, 1, nTimeoutMs);
        } while (nReady < 0 && errno == EINTR);
        if (nReady == 0) return kNoByte;
        ssize_t n;
        do {
            n = read(STDIN_FILENO, buffer_, sizeof buffer_);
        } while (n < 0 && errno == EINTR);
        if (n < 0 && errno == EAGAIN) return kNoByte;
        if (n <= 0) {
            // End of file, a hung-up terminal or an unreadable descriptor: no key will come.
            bEnded_ = true;
            return kEnd;
        }
        stHave_ = static_cast<size_t>(n);
        stNext_ = 1;
        return buffer_[0];
    }

private:
    unsigned char buffer_[256];
    size_t stHave_ = 0;
    size_t stNext_ = 0;
    bool bEnded_ = false;
};

// One reader of standard input per process; a key seen by KbHit waits in nPeeked_ for GetKey.
class Console {
public:
    // KeyDecoder::kNoKey when none is ready (or bWait is false), -1 at end of input.
    int Take(bool bWait, bool bKeep, bool bEveryKey = false) {
        std::lock_guard lock(mutex_);
        if (nPeeked_ == KeyDecoder::kNoKey) nPeeked_ = Fetch(bWait, bEveryKey);
        const int nKey = nPeeked_;
        if (!bKeep && nKey != KeyDecoder::kEnd) nPeeked_ = KeyDecoder::kNoKey;
        return nKey;
    }

    bool Ended() {
        std::lock_guard lock(mutex_);
        return nPeeked_ == KeyDecoder::kEnd;
    }

private:
    int Fetch(bool bWait, bool bEveryKey) {
        // Switched on every call: RestoreConsole may have put the terminal back meanwhile.
        if (EnterKeyMode()) return decoder_.Next(bWait, bEveryKey);
        const int nByte = source_.Read(bWait ? -1 : 0);  // not a terminal: bytes are the keys
        return nByte == ByteSource::kNoByte ? KeyDecoder::kNoKey : nByte;
    }

    std::mutex mutex_;
    StdinSource source_;
    KeyDecoder decoder_{source_};
    int nPeeked_ = KeyDecoder::kNoKey;
};

Console& TheConsole() {
    static Console console;
    return console;
}

}  // namespace

bool KbHit() { return TheConsole().Take(false, true) >= 0; }

int GetKey() { return TheConsole().Take(true, false); }

void WaitAnyKey() { TheConsole().Take(true, false, true); }

bool InputEnded() { return TheConsole().Ended(); }

void RestoreConsole() { LeaveKeyMode(); }

}  // namespace plat
