#include "PrintLoop.h"

#include <algorithm>
#include <cstdint>

#include "EventLine.h"
#include "EventLogDbf.h"
#include "platform/clock.h"
#include "platform/console_keys.h"

namespace {

constexpr uint32_t kPollMs = 500;
// The poll wait is taken in slices so that a stop signal does not wait for its end.
constexpr uint32_t kWaitSliceMs = 50;

void WaitForNextPoll(const volatile std::sig_atomic_t& nStopSignal) {
    const uint32_t ulStart = plat::GetTickCount();
    while (nStopSignal == 0) {
        const uint32_t ulElapsed = plat::GetTickCount() - ulStart;
        if (ulElapsed >= kPollMs) return;
        plat::SleepMs(std::min(kWaitSliceMs, kPollMs - ulElapsed));
    }
}

}  // namespace

int RunPrintLoop(int nPortIndex, EventLogDbf& table, KrpTableIterator& it,
                 const volatile std::sig_atomic_t& nStopSignal, FILE* pfConsole) {
    while (nStopSignal == 0) {
        if (table.FindNextDue(it)) {
            FormatEventLine(nPortIndex, table, pfConsole);
            // A failed send was reported by FormatEventLine; the event counts as printed.
            table.MarkPrinted();
            continue;
        }
        if (plat::KbHit() && plat::GetKey() == plat::kKeyEscape) return 0;
        WaitForNextPoll(nStopSignal);
    }
    return nStopSignal;
}
