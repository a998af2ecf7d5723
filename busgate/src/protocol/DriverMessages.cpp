/*
 * Takes at most one message per call from the server's driver queue and dispatches it by type. The
 * two list messages (9, 16) become telegrams before their list goes back to the server, and a
 * file-transfer record (24) is handed on or freed. Type 127 either stops the driver or answers a
 * query by writing into the queue of driver BUSGATE_G. Every other type goes through
 * BuildMessageTelegram. Every telegram is queued for bus 255, and a general interrogation (17)
 * that produced a telegram is marked pending with the current tick.
 */
#include "DriverMessages.h"

#include "BusgateGlobals.h"
#include "FdlTransport.h"
#include "Interrogation.h"
#include "ProtocolTexts.h"
#include "filetransfer/FileTransfer.h"
#include "frame/BusgateMessages.h"
#include "platform/clock.h"

namespace {

constexpr uint8_t kAnyBus = 255;
constexpr uint16_t kStopOrRead = 127;
constexpr uint32_t kStopWord = 0xFFFFFFFF;
constexpr uint16_t kListServed = 0xFFFF;
constexpr int kMsgReceivedTermination = 19;

void Queue(const TelegramBytes& telegram) {
    QueueTelegram(kAnyBus, static_cast<uint16_t>(telegram.size()), telegram.data());
}

void ServeAcknowledgementList(const DriverMessage& msg) {
    // W2 is the handle of the list at the server, W1 the number of entries.
    ACKNENTRY* pEntries = DrvGetAcknList(msg.ulW2);
    if (!pEntries) return;
    for (const TelegramBytes& telegram : BuildAcknowledgementTelegrams({pEntries, msg.ulW1})) {
        Queue(telegram);
    }
    // After the telegrams are built, the first entry's station is set to 0xFFFF before the list
    // goes back; an empty list goes back as it came.
    if (msg.ulW1 > 0) pEntries[0].usStation = kListServed;
    FreeAcknList(msg.ulW2);
}

void ServeRelLimits(const DriverMessage& msg) {
    const RELLIMIT* pEntries = DrvGetRelLimits(msg.ulW2);
    if (!pEntries) return;
    // The entry count travels in the upper half of W1 here, and the object in P.
    for (const TelegramBytes& telegram : BuildRelLimitTelegrams(msg, {pEntries, msg.W1hi()})) {
        Queue(telegram);
    }
    FreeRelLimits(msg.ulW2);
}

// Type 127: a stop request (P 127, W1 -1, W2 0), or the reading of object W1lo for a querying
// second instance, which collects the answers as driver "BUSGATE_G".
void ServeStopOrRead(const DriverMessage& msg) {
    // All three fields must match; any other type-127 message is read as a query for object W1lo.
    if (msg.Param() == kStopOrRead && msg.ulW1 == kStopWord && msg.ulW2 == 0) {
        PrintMessage(kMsgReceivedTermination);
        StopFlag.store(1);
        return;
    }
    const OBJNUM obj = msg.W1lo();
    TFVAL tfStatus{};
    FVAL fvValue{};
    DoGetStatus(obj, &tfStatus);
    DoGetValue(obj, &fvValue);
    // The answer goes last-in-first-out to the querying instance: object, status word, and the
    // data of the first value pair, or 0 when the value has no pairs.
    DrvWriteQueueLiFo(kQueryDriverName, obj, tfStatus.ulData,
                      fvValue.ulCount > 0 ? fvValue.atfPairs[0].ulData : 0);
}

}  // namespace

void ServeDriverQueue() {
    uint32_t cWaiting = 0;
    // A failed query or an empty queue returns without reading.
    if (DrvQueryQueue(&cWaiting) != 0 || cWaiting == 0) return;
    DriverMessage msg;
    if (DrvReadQueue(&msg.ulKind, &msg.ulW1, &msg.ulW2) != 0) return;
    ServeDriverMessage(msg);
}

void ServeDriverMessage(const DriverMessage& msg) {
    switch (msg.Type()) {
        case 9:
            ServeAcknowledgementList(msg);
            return;
        case 16:
            ServeRelLimits(msg);
            return;
        case 24:
            // The record waits for the station's file; one at a time, a second goes back.
            if (!TakeTransferRecord(msg.ulW2)) FreeFtrans(msg.ulW2);
            return;
        case kStopOrRead:
            ServeStopOrRead(msg);
            return;
        default:
            break;
    }
    if (const std::optional<TelegramBytes> telegram = BuildMessageTelegram(msg)) {
        Queue(*telegram);
        // The interrogation becomes pending only when its telegram was built and queued.
        if (msg.Type() == 17) MarkInterrogationPending(plat::GetTickCount());
    }
}
