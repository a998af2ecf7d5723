/*
 * Keeps the interrogation state in atomics that the main loop, the work-out thread and the
 * requesting threads share. ServeInterrogation turns a request or a due repeat into message 17 and
 * restarts the clock. MarkInterrogationPending enables repeats once the telegram is out, and
 * InterrogationAnswered clears both flags.
 */
#include "Interrogation.h"

#include <atomic>

#include "BusgateGlobals.h"
#include "FdlProtocol.h"
#include "nexa/nexa.h"

namespace {

constexpr uint32_t kMsgGeneralInterrogation = 17;

std::atomic<bool> s_bRequested{false};
std::atomic<bool> s_bPending{false};
std::atomic<uint32_t> s_cRepeats{0};
std::atomic<uint32_t> s_ulSinceMs{0};  // tick of the last message 17 or interrogation telegram

void WriteInterrogationMessage(uint32_t ulNowMs) {
    // The message is written only while the server is attached, but the tick is taken in any case.
    if (g_bServerConnected.load()) DrvWriteQueueFiFo(nullptr, kMsgGeneralInterrogation, 0, 0);
    s_ulSinceMs.store(ulNowMs);
}

}  // namespace

void RequestInterrogation() { s_bRequested.store(true); }

void MarkInterrogationPending(uint32_t ulNowMs) {
    s_ulSinceMs.store(ulNowMs);
    s_bPending.store(true);
}

void InterrogationAnswered() {
    s_bRequested.store(false);
    s_bPending.store(false);
}

void ServeInterrogation(uint32_t ulNowMs) {
    if (s_bRequested.exchange(false)) {
        // A new request starts its own round of repeats.
        s_cRepeats.store(0);
        WriteInterrogationMessage(ulNowMs);
        return;
    }
    if (s_bPending.load() && s_cRepeats.load() < kInterrogationRepeats &&
        ulNowMs - s_ulSinceMs.load() >= kInterrogationRepeatMs) {
        s_cRepeats.fetch_add(1);
        WriteInterrogationMessage(ulNowMs);
    }
}
