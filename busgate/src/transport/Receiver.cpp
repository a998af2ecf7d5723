// The receiver thread of a bus and its hand-over of indications to the receive ring.
#include "transport/Receiver.h"

#include "BusgateGlobals.h"
#include "FdlAccess.h"
#include "FdlDebug.h"
#include "FdlTransport.h"
#include "Handle.h"
#include "linkcore/fdl_rb.h"
#include "linkcore/telegram.h"
#include "platform/clock.h"
#include "transport/TransportRings.h"

namespace {

constexpr uint8_t kTypeAck = 1;
constexpr uint8_t kTypeTime = 3;
constexpr uint16_t kAckTelegramSize = 14;
constexpr uint32_t kReadRetryMs = 20;

// Broadcasts to all stations (except acknowledgements) and the stations' time broadcasts are
// acknowledged.
bool WantsAck(const uint8_t* pbTelegram, uint16_t usLength) {
    // Too short to hold the first block's type byte: no acknowledgement, and the reads below stay
    // inside usLength.
    if (usLength <= TG_FIRST_BLOCK + BLOCK_TYPE) return false;
    const uint8_t ucType = pbTelegram[TG_FIRST_BLOCK + BLOCK_TYPE];
    // Acknowledgements are themselves sent to all stations with type 1, so excluding that type
    // keeps them from being acknowledged in turn; a time broadcast is acknowledged only when it
    // carries type 3.
    return (pbTelegram[TG_DESTINATION] == TG_ALL_STATIONS && ucType != kTypeAck) ||
           (pbTelegram[TG_DESTINATION] == TG_TIME_BROADCAST && ucType == kTypeTime);
}

// Tries to collect the acknowledgement in a slot first; AddAck gives nonzero when AckDelay is
// below 20 ms or no slot can take it, and only then is a single acknowledgement telegram queued at
// once on the bus it came in on.
void Acknowledge(uint8_t ucBus, const uint8_t* pbTelegram) {
    const uint8_t ucSource = pbTelegram[TG_SOURCE];
    if (AddAck(ucBus, ucSource, kTypeAck, pbTelegram) == 0) return;
    // Ten header bytes and one 4-byte record; the record repeats the received telegram's source,
    // sequence and repeat bytes so the station can match it.
    const uint8_t aucAck[kAckTelegramSize] = {ucSource,
                                              static_cast<uint8_t>(g_config.OwnAddress),
                                              NextSequence(kTypeAck),
                                              0,
                                              0,
                                              0,
                                              kTypeAck,
                                              0,
                                              8,
                                              4,
                                              ucSource,
                                              pbTelegram[TG_SEQUENCE],
                                              pbTelegram[TG_REPEAT],
                                              0};
    QueueTelegram(ucBus, kAckTelegramSize, aucAck);
}

}  // namespace

// The telegram ends the block's data area: it starts at FDL_RB_DATA1 plus the block's length word
// minus the received count. With a length word of 40 and 20 bytes received it starts 20 bytes past
// FDL_RB_DATA1. The last 2 received bytes are not part of the telegram, so that example gives 18
// bytes.
bool HandOverIndication(uint8_t ucBus, const uint8_t* pbBlock) {
    const uint8_t ucReceived = pbBlock[FDL_RB_RECEIVE_LENGTH];
    const size_t stOffset =
        size_t{FDL_RB_DATA1} + FdlGet16(pbBlock, FDL_RB_LENGTH) - size_t{ucReceived};
    // Rejects an indication with no telegram bytes, or whose telegram would start before the data
    // area or end past FDL_RB_SIZE.
    if (ucReceived <= 2 || stOffset < FDL_RB_DATA1 || stOffset + ucReceived - 2 > FDL_RB_SIZE)
        return false;
    const uint16_t usLength = static_cast<uint16_t>(ucReceived - 2);
    const uint8_t* pbTelegram = pbBlock + stOffset;
    const auto pRing = ReceiveRing();
    if (!pRing) return false;
    {
        // The busy guard covers both the room check and the write, so nothing else writes to the
        // ring between them.
        RingBusyGuard busy(*pRing);
        const uint16_t ausHeader[kReceiveHeaderWords] = {usLength, ucBus};
        // At least usLength + 512 free words must remain, so a 100-byte telegram needs 612 free.
        if (usLength + kReceiveMargin > pRing->FreeWords()) return false;
        // A bus number beyond kBusCount logs under bus 0's receive channel; the log comes before
        // the write, so a telegram that fails to write is still logged.
        DataLogTelegram(g_aBus[ucBus < kBusCount ? ucBus : 0].nReceive.load(), pbBlock[FDL_RB_DSAP],
                        pbTelegram, usLength);
        if (!pRing->Write(ausHeader, pbTelegram, usLength)) return false;
    }
    // Acknowledges only after the telegram is stored and the guard is released; every failed check
    // returned before this point.
    if (WantsAck(pbTelegram, usLength)) Acknowledge(ucBus, pbTelegram);
    return true;
}

// Sets its running flag, waits for an indication on every SAP, then hands on each block it reads
// and waits again on that block's SAP. Any bus other than 0 uses bus 1's running flag.
void ReceiverThread(int nBus) {
    auto& bRunning = g_abRunning[nBus == 0 ? kThreadRcvBus0 : kThreadRcvBus1];
    bRunning.store(true);
    const int nChannel = g_aBus[nBus].nReceive.load();
    int cSaps = 0;
    // The list is empty until InitStationMonitoring has built it, so that has to run before this
    // thread starts.
    const uint8_t* pucSaps = GetSapList(cSaps);
    for (int n = 0; n < cSaps; ++n) AwaitIndication(nBus, pucSaps[n]);
    // Indications are taken as fast as they come; the waiting read returns when none came for a
    // while only because StopFlag was set.
    while (!StopFlag.load()) {
        uint8_t* pbBlock = nullptr;
        // A failed read or a null block costs a 20 ms pause before the next read, instead of a
        // tight loop.
        if (ihi_read(nChannel, true, &pbBlock) != 1 || !pbBlock) {
            plat::SleepMs(kReadRetryMs);
            continue;
        }
        HandOverIndication(static_cast<uint8_t>(nBus), pbBlock);
        // The SAP is re-armed whether or not the hand-over succeeded.
        AwaitIndication(nBus, pbBlock[FDL_RB_DSAP]);
    }
    bRunning.store(false);
}
