// Alive monitoring of the PLC stations on both buses and the reports of their states.
#include "transport/StationMonitor.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "BusgateGlobals.h"
#include "FdlDebug.h"
#include "FdlProtocol.h"
#include "FdlTransport.h"
#include "linkcore/telegram.h"
#include "nexa/nexa.h"

namespace {

// Station index under which StationChanged reports the OR of all station states.
constexpr uint16_t kAllStations = 127;  // the driver's own state at the server
constexpr uint32_t kInterrogationMessage = 17;
constexpr uint8_t kAliveType = 2;
// Flag 1 asks a station to answer; flag 2 is the answer, see AliveReceived.
constexpr uint8_t kFlagNotHeard = 1;
constexpr uint8_t kFlagAnswered = 2;
constexpr size_t kAliveTelegramSize = 12;
constexpr size_t kAliveFlagByte = 10;

// Remaining ms per bus and bus address (not station index); above 0 means alive on that bus.
std::atomic<int32_t> g_alStationTimer[kBusCount][kMaxStations];

struct StatEntry {
    std::atomic<uint8_t> ucAddress{0};
    std::atomic<uint8_t> ucFlag{0};
};
StatEntry g_aStatList[kMaxStations];
std::atomic<int> g_cStatCounter{0};

// The state table changes only under this lock, so that a station's old and new state and the
// reports to the server stay in step when the timer and the work-out thread meet.
std::mutex g_stateMutex;
// Per server station index: bit 0 alive on bus 0, bit 1 alive on bus 1.
uint16_t g_ausStationState[kMaxStations];

uint8_t g_aucSapList[64];
int g_cSaps = 0;

uint8_t g_aucAliveTelegram[kAliveTelegramSize];

// Callers hold g_stateMutex.
uint16_t StatesOr() {
    uint16_t usOr = 0;
    for (uint16_t usState : g_ausStationState) usOr |= usState;
    return usOr;
}

// The lowest server station index with this bus address, or -1.
int StationIndex(uint8_t ucAddress) {
    // Address 0 never maps. Index 0 can still be found, but StationChanged skips it.
    if (ucAddress == 0) return -1;
    const uint8_t* pBegin = std::begin(g_config.StationAddress);
    const uint8_t* pEnd = std::end(g_config.StationAddress);
    const uint8_t* p = std::find(pBegin, pEnd, ucAddress);
    return p == pEnd ? -1 : static_cast<int>(p - pBegin);
}

// Sets the flag on every entry with that address.
void SetStatListFlag(uint8_t ucAddress, uint8_t ucFlag) {
    for (int n = 0; n < StatCounter(); ++n) {
        if (g_aStatList[n].ucAddress.load(std::memory_order_relaxed) == ucAddress)
            g_aStatList[n].ucFlag.store(ucFlag, std::memory_order_relaxed);
    }
}

// SAPs 2 and 3, then SapsPerPlc SAPs per PLC from 5 up, then one per partner after those, skipping
// one equal to OwnAddress. With 2 PLCs of 3 SAPs this gives 5..10 and partners from 11. Past 64
// entries the rest are dropped.
void BuildSapList() {
    g_cSaps = 0;
    auto add = [](unsigned uSap) {
        if (g_cSaps < 64) g_aucSapList[g_cSaps++] = static_cast<uint8_t>(uSap);
    };
    add(2);
    add(3);
    for (unsigned j = 0; j < g_config.PlcCount; ++j)
        for (unsigned k = 0; k < g_config.SapsPerPlc; ++k) add(j * g_config.SapsPerPlc + k + 5);
    for (unsigned j = 0; j < g_config.PartnerCount; ++j) {
        const unsigned uSap = g_config.PlcCount * g_config.SapsPerPlc + 5 + j;
        if (uSap != g_config.OwnAddress) add(uSap);
    }
}

// Takes StationList entries PartnerCount up to PartnerCount+PlcCount, capped at kMaxStations,
// skipping the own address. The count is stored with release after the entries, so StatCounter's
// acquire sees them filled.
void BuildStatList() {
    int cEntries = 0;
    const unsigned uEnd =
        std::min<unsigned>(g_config.PartnerCount + g_config.PlcCount, kMaxStations);
    for (unsigned u = g_config.PartnerCount; u < uEnd; ++u) {
        const uint8_t ucAddress = g_config.StationList[u];
        if (ucAddress == g_config.OwnAddress) continue;
        g_aStatList[cEntries].ucAddress.store(ucAddress, std::memory_order_relaxed);
        g_aStatList[cEntries].ucFlag.store(kFlagNotHeard, std::memory_order_relaxed);
        ++cEntries;
    }
    g_cStatCounter.store(cEntries, std::memory_order_release);
}

// Only destination, source, sequence and flag change per send; the rest comes from the template
// PrepareAliveTelegram fills.
void QueueAlive(int nBus, uint8_t ucAddress, uint8_t ucFlag) {
    uint8_t aucTelegram[kAliveTelegramSize];
    std::copy(std::begin(g_aucAliveTelegram), std::end(g_aucAliveTelegram), aucTelegram);
    aucTelegram[TG_DESTINATION] = ucAddress;
    aucTelegram[TG_SOURCE] = static_cast<uint8_t>(g_config.OwnAddress);
    aucTelegram[TG_SEQUENCE] = NextSequence(kAliveType);
    aucTelegram[kAliveFlagByte] = ucFlag;
    QueueTelegram(static_cast<uint8_t>(nBus), kAliveTelegramSize, aucTelegram);
}

}  // namespace

void InitStationMonitoring() {
    for (auto& alTimers : g_alStationTimer)
        for (auto& lTimer : alTimers) lTimer.store(0, std::memory_order_relaxed);
    {
        std::lock_guard lock(g_stateMutex);
        std::fill(std::begin(g_ausStationState), std::end(g_ausStationState), 0);
    }
    BuildStatList();
    BuildSapList();
}

void PrepareAliveTelegram() {
    const uint8_t aucTemplate[kAliveTelegramSize] = {
        0, static_cast<uint8_t>(g_config.OwnAddress), 0, 0, 0, 0, kAliveType, 0, 6, 2, 0, 0};
    std::copy(std::begin(aucTemplate), std::end(aucTemplate), g_aucAliveTelegram);
}

const uint8_t* GetSapList(int& cSaps) {
    cSaps = g_cSaps;
    return g_aucSapList;
}

int StatCounter() { return g_cStatCounter.load(std::memory_order_acquire); }
uint8_t StatListAddress(int nEntry) {
    return g_aStatList[nEntry].ucAddress.load(std::memory_order_relaxed);
}
uint8_t StatListFlag(int nEntry) {
    return g_aStatList[nEntry].ucFlag.load(std::memory_order_relaxed);
}

uint16_t StationState(int nIndex) {
    std::lock_guard lock(g_stateMutex);
    return nIndex >= 0 && nIndex < kMaxStations ? g_ausStationState[nIndex] : 0;
}

// An out-of-range bus or address reads as 0, that is, not alive.
int32_t StationTimer(int nBus, uint8_t ucAddress) {
    if (nBus < 0 || nBus >= kBusCount || ucAddress >= kMaxStations) return 0;
    return g_alStationTimer[nBus][ucAddress].load(std::memory_order_relaxed);
}

bool StationAliveOn(int nBus, uint8_t ucAddress) { return StationTimer(nBus, ucAddress) > 0; }

bool StationAlive(uint8_t ucAddress) {
    return StationAliveOn(0, ucAddress) || StationAliveOn(1, ucAddress);
}

// Addresses of kMaxStations or above are not monitored; a heard station's timer restarts at
// g_lStationTimeoutMs.
void StationHeard(uint8_t ucBus, uint8_t ucAddress) {
    if (ucBus >= kBusCount || ucAddress >= kMaxStations) return;
    g_alStationTimer[ucBus][ucAddress].store(g_lStationTimeoutMs, std::memory_order_relaxed);
}

void AliveReceived(uint8_t ucBus, uint8_t ucAddress, uint8_t ucFlag) {
    StationHeard(ucBus, ucAddress);
    StationChanged(ucAddress);
    // Answers a request with flag 2 on the bus it came in on.
    if (ucFlag == 1) QueueAlive(ucBus, ucAddress, kFlagAnswered);
}

void MarkStationAnswered(uint8_t ucAddress) { SetStatListFlag(ucAddress, kFlagAnswered); }

void AliveCycle() {
    // A file being sent has the bus to itself.
    if (FtSending()) return;
    for (int nBus = 0; nBus < kBusCount; ++nBus) {
        // Buses without a send channel are skipped.
        if (g_aBus[nBus].nSend.load() < 0) continue;
        for (int n = 0; n < StatCounter(); ++n)
            QueueAlive(nBus, StatListAddress(n), StatListFlag(n));
    }
}

// With a timer of 50 and 30 ms elapsed it drops to 20. The next 30 ms bring it to 0, and because
// 20 <= 30, StationChanged is called.
void CountDownStationTimers(uint32_t ulElapsedMs) {
    const int32_t lElapsed = static_cast<int32_t>(std::min<uint32_t>(ulElapsedMs, INT32_MAX));
    for (int nBus = 0; nBus < kBusCount; ++nBus) {
        if (g_aBus[nBus].nSend.load() < 0) continue;
        for (int n = 0; n < StatCounter(); ++n) {
            const uint8_t ucAddress = StatListAddress(n);
            if (ucAddress >= kMaxStations) continue;
            auto& lTimer = g_alStationTimer[nBus][ucAddress];
            int32_t lOld = lTimer.load(std::memory_order_relaxed);
            // A receiver may restart the timer meanwhile; then its new time stands.
            while (lOld > 0 && !lTimer.compare_exchange_weak(lOld, std::max(lOld - lElapsed, 0),
                                                             std::memory_order_relaxed)) {
            }
            // A timer that reaches 0 exactly has run out as well: the station is lost.
            if (lOld > 0 && lOld <= lElapsed) StationChanged(ucAddress);
        }
    }
}

void StationChanged(uint8_t ucAddress) {
    const int nIndex = StationIndex(ucAddress);
    // Unknown addresses and index 0 are never reported.
    if (nIndex <= 0 || nIndex >= kMaxStations) return;
    // Alive on bus 1 only gives 2, on both gives 3.
    const uint16_t usNew = static_cast<uint16_t>((StationAliveOn(1, ucAddress) ? 2 : 0) |
                                                 (StationAliveOn(0, ucAddress) ? 1 : 0));
    std::lock_guard lock(g_stateMutex);
    const uint16_t usOld = g_ausStationState[nIndex];
    if (usNew == usOld) return;
    const uint16_t usOrBefore = StatesOr();
    // A station lost on both buses goes back to flag 1, so the next alive telegrams ask it to
    // answer again.
    if (usNew == 0) SetStatListFlag(ucAddress, kFlagNotHeard);
    // A station coming back from lost triggers an interrogation and queues message 17.
    if (usOld == 0) {
        RequestInterrogation();
        DrvWriteQueueFiFo("", kInterrogationMessage, 0, 0);
    }
    g_ausStationState[nIndex] = usNew;
    DosvDrvSetSttnSts(static_cast<uint16_t>(nIndex), usNew);
    const uint16_t usOrAfter = StatesOr();
    // The overall state at 127 is sent only when the OR of all states actually changed.
    if (usOrAfter != usOrBefore) DosvDrvSetSttnSts(kAllStations, usOrAfter);
}
