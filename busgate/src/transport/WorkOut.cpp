// The work-out thread of the received telegrams.
#include "transport/WorkOut.h"

#include "BusgateGlobals.h"
#include "FdlProtocol.h"
#include "FdlTransport.h"
#include "kr/KrAssert.h"
#include "platform/clock.h"
#include "transport/TransportRings.h"

namespace {

constexpr uint32_t kPassMs = 30;
constexpr uint16_t kMaxCopied = 512;  // a telegram's bytes beyond these are not decoded

}  // namespace

void WorkOutPass() {
    const auto pRing = ReceiveRing();
    if (!pRing) return;
    TelegramRing& ring = *pRing;
    uint8_t aucTelegram[kMaxCopied];
    while (!ring.Empty()) {
        const uint16_t usLength = ring.PeekWord(0);
        const uint16_t usBus = ring.PeekWord(1);
        const uint32_t ulWords = TelegramRing::ElementWords(kReceiveHeaderWords, usLength);
        // Only the receivers write this ring, so an element that does not fit its used words
        // means the ring itself is damaged: nothing in it can be trusted.
        if (usLength == 0 || usBus >= kBusCount || ulWords > ring.UsedWords()) {
            KrAssertReport(false, "receive ring element within the words in use", __FILE__,
                           __LINE__);
            ring.DropAll();
            return;
        }
        const uint16_t usCopied = usLength < kMaxCopied ? usLength : kMaxCopied;
        ring.PeekBytes(kReceiveHeaderWords, aucTelegram, usCopied);
        ring.Advance(ulWords);
        ProcessTelegram(static_cast<uint8_t>(usBus), aucTelegram, usCopied);
    }
}

void WorkOutThread() {
    g_abRunning[kThreadWorkOut].store(true);
    while (!StopFlag.load()) {
        WorkOutPass();
        plat::SleepMs(kPassMs);
    }
    g_abRunning[kThreadWorkOut].store(false);
}
