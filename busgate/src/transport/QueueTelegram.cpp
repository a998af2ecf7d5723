// Queuing a telegram on a bus's transmit ring, choosing the bus by the stations' states.
#include <cstdint>

#include "BusgateGlobals.h"
#include "FdlTransport.h"
#include "linkcore/fdl_rb.h"
#include "linkcore/telegram.h"
#include "transport/StationMonitor.h"
#include "transport/TransportRings.h"

namespace {

constexpr int kQueued = 0;
constexpr int kRejected = 1;
constexpr int kRingFull = 2;
constexpr uint8_t kChooseBus = 255;
constexpr uint32_t kFreeMargin = 16;

int AliveCount(int nBus) {
    int cAlive = 0;
    for (int n = 0; n < StatCounter(); ++n) cAlive += StationAliveOn(nBus, StatListAddress(n));
    return cAlive;
}

int QueueOnBus(int nBus, uint16_t usLength, const uint8_t* pbTelegram) {
    const auto pRing = TransmitRing(nBus);
    if (!pRing) return kRejected;
    RingBusyGuard busy(*pRing);
    if (usLength + kFreeMargin >= pRing->FreeWords()) return kRingFull;
    const uint16_t ausHeader[kTransmitHeaderWords] = {usLength};
    return pRing->Write(ausHeader, pbTelegram, usLength) ? kQueued : kRingFull;
}

}  // namespace

int QueueTelegram(uint8_t ucBus, uint16_t usLength, const uint8_t* pbTelegram) {
    // A telegram longer than one send-data block carries could never leave the ring: the
    // transmitter would take it for a damaged ring and stop the driver.
    if (usLength < TG_HEADER_SIZE || usLength > FDL_MAX_TELEGRAM) return kRejected;
    const uint8_t ucDestination = pbTelegram[TG_DESTINATION];
    if (ucDestination != TG_ALL_STATIONS) {
        // Bus addresses go up to 126. (A station's address is not bounded by the number of
        // stations: the configuration maps server stations to any address.)
        if (ucDestination >= FDL_BROADCAST) return kRejected;
        if (ucBus == kChooseBus) {
            if (StationAliveOn(0, ucDestination)) {
                ucBus = 0;
            } else if (StationAliveOn(1, ucDestination)) {
                ucBus = 1;
            } else {
                return kRejected;
            }
        }
    } else if (ucBus == kChooseBus) {
        const int cStations = StatCounter();
        if (AliveCount(0) == cStations) {
            ucBus = 0;
        } else if (AliveCount(1) == cStations) {
            ucBus = 1;
        } else {
            QueueTelegram(0, usLength, pbTelegram);
            ucBus = 1;
        }
    }
    if (ucBus >= kBusCount) return kRejected;
    return QueueOnBus(ucBus, usLength, pbTelegram);
}
