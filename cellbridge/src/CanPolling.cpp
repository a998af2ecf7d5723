// The polling cycle: shutdown check, keys, cell reads published as object values, the echo of
// acknowledgements and the wait.
#include <algorithm>
#include <bit>
#include <cstdio>

#include "CanDriver.h"
#include "CanErrorHandler.h"
#include "CanSettings.h"
#include "CanValues.h"
#include "nexa/nexa.h"
#include "platform/clock.h"
#include "platform/console_keys.h"

namespace {

// The wait between cycles is taken in slices so that a stop request ends it early.
constexpr uint32_t kWaitSlice = 50;

struct ServerTime {
    // The server's date and time of day as the driver calls fill them; both stay 0 if the call
    // leaves them unset.
    uint32_t ulJulDay = 0;
    uint32_t ulTimeOfDay = 0;
};

ServerTime GetServerTime() {
    ServerTime time;
    DoDrvGetTimeEx(&time.ulJulDay, &time.ulTimeOfDay);
    return time;
}

}  // namespace

bool CanDriver::StopRequested() const {
    // A driver built without a stop flag never sees an outside stop request.
    return m_pbStopRequested != nullptr && *m_pbStopRequested != 0;
}

bool CanDriver::Cycle() {
    // The shutdown object is read before the key and the stop flag are checked, so a set shutdown
    // ends the cycle before any polling.
    CheckShutdown();
    // The last key is kept across cycles and is replaced only when a new key is hit; Esc therefore
    // ends the driver at the start of the next cycle.
    if (plat::KbHit()) m_nLastKey = plat::GetKey();
    if (m_nLastKey == plat::kKeyEscape || m_bShutdown || StopRequested()) return false;
    std::printf("\n\nStart PollCells");
    PollCells();
    std::printf("\n\nStart EchoAckn");
    EchoAckn();
    WaitScanCycle();
    // The watchdog is signalled only after a full pass and its wait; a pass that ends the driver
    // skips it.
    NexaProcessWatchdog("Can2Ts");
    return true;
}

void CanDriver::CheckShutdown() {
    // Without a shutdown object number the check does nothing.
    if (m_ulObjNoShutdown == 0) return;
    FVAL fvObjs{};
    const int nError = DoGetValue(static_cast<OBJNUM>(m_ulObjNoShutdown), &fvObjs);
    if (nError != 0) {
        m_pErrorHandler->FatalError(nError, "DoGetValue((OBJNUM) m_ulObjNoShutdown, &fvObjs)",
                                    CAN_FILE, __LINE__);
    }
    // An empty value never triggers a shutdown; once any nonzero first value is seen, the flag
    // stays set.
    if (fvObjs.ulCount > 0 && LongOfValue(fvObjs.atfPairs[0]) != 0) {
        std::printf("\nShutdown = true");
        m_bShutdown = true;
    }
}

void CanDriver::PollCells() {
    for (int l = 0; l < m_rStations.GetCount(); ++l) {
        CanStation& rStation = m_rStations.GetAt(l);
        std::printf("\nStation %d: Polling Cells", rStation.GetStationNo());
        for (int nStackNo = 1; nStackNo <= CanStack::CAN_STACKS; ++nStackNo) {
            CanStack& rStack = rStation.GetStack(nStackNo);
            // Stacks whose highest cell number is 0 are skipped without any controller call.
            if (rStack.GetMaxCellNo() > 0) PollStack(rStation, rStack);
        }
    }
}

void CanDriver::PollStack(const CanStation& rStation, CanStack& rStack) {
    const int nStackNo = rStack.GetStackNo();
    const int nMaxCellNo = rStack.GetMaxCellNo();
    // The stack number serves as both index and number; the start result is ignored, and the read
    // follows either way.
    m_pDll->StartStack(nStackNo, nStackNo, rStation.GetPccNo());
    std::printf("\nStackNo %d: MaxCellNo %d", nStackNo, nMaxCellNo);
    int32_t alValues[CanStack::CAN_CELLS] = {};
    // Zero, so that a failed read publishes no flag word the controller never gave.
    int32_t alFlags[CanStack::CAN_CELLS] = {};
    const int nError =
        m_pDll->GetCellValues(nStackNo, nMaxCellNo, alValues, alFlags, rStation.GetPccNo());
    if (nError == 0) {
        rStack.SetValues(alValues, nMaxCellNo);
    } else {
        std::printf("\nFailure: GetCellValues return value != 0");
        // On failure the stack is marked, and the library's error number goes to the stack's error
        // object, if configured, with the server's time.
        rStack.MarkReadFailed();
        if (rStack.GetErrObjNo() != 0) {
            const ServerTime time = GetServerTime();
            DoDrvSetLongValueExByObjnoHelper(rStack.GetErrObjNo(), nError, time.ulJulDay,
                                             time.ulTimeOfDay);
        }
    }
    // Publishing also follows a failed read, so whatever changes MarkReadFailed records are sent
    // with the zeroed flag words.
    PublishStack(rStack, alFlags);
}

void CanDriver::PublishStack(CanStack& rStack, const int32_t* plFlags) {
    for (int nCellNo = 1; nCellNo <= rStack.GetMaxCellNo(); ++nCellNo) {
        // Only cells reported as changed are written; others cost no server call.
        if (!rStack.TakeChange(nCellNo)) continue;
        const CanStack::CellTable& cell = rStack.GetCell(nCellNo);
        const ServerTime time = GetServerTime();
        if (cell.usFlagObjNo != 0) {
            // Cell n's flag word sits at index n-1, since cells are numbered from 1.
            DoDrvSetLongValueExByObjnoHelper(cell.usFlagObjNo, plFlags[nCellNo - 1], time.ulJulDay,
                                             time.ulTimeOfDay);
        }
        FVAL fvValue{};
        fvValue.ulCount = 2;
        // The value goes out twice: as a float's bit pattern and as a long. A value of 1234 gives
        // 1234.0f and 1234, and -5 gives -5.0f and 0xFFFFFFFB as the long word.
        fvValue.atfPairs[0] = {NEXA_TAG_FLOAT,
                               std::bit_cast<uint32_t>(static_cast<float>(cell.lValue))};
        fvValue.atfPairs[1] = {NEXA_TAG_LONG, static_cast<uint32_t>(cell.lValue)};
        DoDrvSetValueEx(cell.usObjNo, &fvValue, time.ulJulDay, time.ulTimeOfDay);
        std::printf("\n2 Nexa: ObjNo %d, value %d", cell.usObjNo, cell.lValue);
    }
}

void CanDriver::WaitScanCycle() {
    std::fflush(stdout);
    // A negative scan cycle counts as 0, so the loop below ends at once.
    const uint32_t ulScanCycle = static_cast<uint32_t>(std::max(m_pSettings->GetScanCycle(), 0));
    const uint32_t ulStart = plat::GetTickCount();
    while (!StopRequested()) {
        // Unsigned subtraction keeps the elapsed time right across a wrap of the tick counter.
        const uint32_t ulElapsed = plat::GetTickCount() - ulStart;
        if (ulElapsed >= ulScanCycle) break;
        // With a 1000 ms cycle and 980 ms elapsed, the last slice sleeps min(50, 20) = 20 ms.
        plat::SleepMs(std::min(kWaitSlice, ulScanCycle - ulElapsed));
    }
}
