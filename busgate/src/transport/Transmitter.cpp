// The transmitter thread of a bus and its send step.
#include "transport/Transmitter.h"

#include <algorithm>

#include "BusgateGlobals.h"
#include "BusgateMessages.h"
#include "FdlDebug.h"
#include "FdlRb.h"
#include "FdlTransport.h"
#include "Handle.h"
#include "linkcore/telegram.h"
#include "platform/clock.h"
#include "transport/StationMonitor.h"
#include "transport/TransportRings.h"

namespace {

constexpr uint32_t kPollMs = 30;
constexpr uint32_t kFileTransferRepeatMs = 120;
constexpr uint16_t kMinElement = 4;
constexpr uint16_t kMaxElement = 256;
constexpr size_t kDumpBytes = 32;
// This offset is stored in the block's first data byte, before the telegram bytes that follow.
constexpr uint8_t kTelegramOffset = FDL_RB_TELEGRAM - FDL_RB_DATA1;  // 12
constexpr uint8_t kTypeAck = 1;
constexpr uint8_t kTypeAlive = 2;
constexpr uint8_t kTypeFileTransfer = 24;

// A damaged element: its length and first bytes go to the console and the driver stops.
void ReportDamagedRing(const TelegramRing& ring, uint16_t usLength) {
    uint8_t aucDump[kDumpBytes];
    // Dumps a fixed 32 bytes from the first data word, whatever the length word says.
    ring.PeekBytes(kTransmitHeaderWords, aucDump, kDumpBytes);
    ConsolePrintf("\r\nL: %d\r\n", usLength);
    for (uint8_t uc : aucDump) ConsolePrintf("%02X ", uc);
    ConsolePrintf("\r\n");
    // Setting StopFlag ends the loops of every thread that polls it, this transmitter included.
    StopFlag.store(1);
}

void BuildSendData(uint8_t* pbBlock, const uint8_t* pbTelegram, uint16_t usLength) {
    const uint8_t ucDestination = pbTelegram[TG_DESTINATION];
    const uint8_t ucType = pbTelegram[TG_FIRST_BLOCK + BLOCK_TYPE];
    // The request carries the telegram plus 2 bytes, the block length adds 14 more and the send
    // length adds 2 more. For example, an 18-byte telegram gives 20, 34 and 22.
    const uint16_t usDataLength = static_cast<uint16_t>(usLength + 2);
    const bool bBroadcast = ucDestination == TG_ALL_STATIONS;
    FdlInitRequest(pbBlock, bBroadcast ? FDL_SDN : FDL_SDA,
                   static_cast<uint16_t>(usDataLength + 14), FDL_RB_DATA_AREA);
    // Acknowledgements and alive telegrams, and broadcasts, go between the partner SAPs, except
    // file-transfer broadcasts, which use SAP 3; file transfer to a station uses the SAPs the
    // transfer agreed on (3 and 3 until then); everything else uses SAP 3.
    uint8_t ucSourceSap = g_ucDefaultSap;
    uint8_t ucDestinationSap = g_ucDefaultSap;
    // The type check comes first, so a file-transfer broadcast keeps g_ucDefaultSap even though it
    // is a broadcast.
    if (ucType == kTypeFileTransfer) {
        if (!bBroadcast) FtSaps(ucSourceSap, ucDestinationSap);
    } else if (bBroadcast || ucType == kTypeAck || ucType == kTypeAlive) {
        ucSourceSap = ucDestinationSap = g_ucPartnerSap;
    }
    pbBlock[FDL_RB_SSAP] = ucSourceSap;
    pbBlock[FDL_RB_DSAP] = ucDestinationSap;
    pbBlock[FDL_RB_REM_ADD] = ucDestination;
    pbBlock[FDL_RB_SEND_LENGTH] = static_cast<uint8_t>(usDataLength + 2);
    pbBlock[FDL_RB_DATA1] = kTelegramOffset;
    std::copy(pbTelegram, pbTelegram + usLength, pbBlock + FDL_RB_TELEGRAM);
}

// Drops confirmations that came after their send had been given up, so that they are not taken
// for the confirmation of the next one.
void DropStaleConfirmations(int nChannel) {
    uint8_t* pbStale = nullptr;
    // Reads confirmations until a read returns anything other than 1. This leaves the channel with
    // nothing pending before the next write.
    while (ihi_read(nChannel, false, &pbStale) == 1) {
    }
}

enum class SendOutcome { kDone, kStopped };

SendOutcome SendBlock(int nChannel, fdl_rb& block, uint16_t& usResult);

SendOutcome Send(int nBus, const uint8_t* pbTelegram, uint16_t usLength, uint16_t& usResult) {
    const int nChannel = g_aBus[nBus].nSend.load();
    fdl_rb block;
    BuildSendData(block._ab, pbTelegram, usLength);
    const SendOutcome outcome = SendBlock(nChannel, block, usResult);
    if (outcome == SendOutcome::kDone) {
        DataLogTelegram(nChannel, block._ab[FDL_RB_DSAP], pbTelegram, usLength, usResult);
    }
    return outcome;
}

SendOutcome SendBlock(int nChannel, fdl_rb& block, uint16_t& usResult) {
    DropStaleConfirmations(nChannel);
    const int nWrite = Handle::ihi_write(nChannel, &block);
    if (nWrite < 0) {
        // Keeps the low byte of the negated error. For example, a write that returns -5 gives
        // 0x105.
        usResult = static_cast<uint16_t>(kSendWriteError + (-nWrite & 0xFF));
        return SendOutcome::kDone;
    }
    // Each round reads first, then checks StopFlag, then the timeout, and only then sleeps 30 ms.
    // The reads come at 0, 30, …, 2010 ms counted, which is 68 reads, and time spent inside the
    // reads is not counted.
    for (uint32_t ulWaited = 0;; ulWaited += kPollMs) {
        uint8_t* pbConfirmation = nullptr;
        const int nRead = ihi_read(nChannel, false, &pbConfirmation);
        if (nRead < 0) {
            usResult = static_cast<uint16_t>(kSendReadError + (-nRead & 0xFF));
            return SendOutcome::kDone;
        }
        if (nRead == 1) {
            // A read that reports a confirmation but gives no block counts as no confirmation.
            usResult = pbConfirmation
                           ? LinkStatusResult(FdlGet16(pbConfirmation, FDL_RB_LINK_STATUS))
                           : uint16_t{kSendNoConfirmation};
            return SendOutcome::kDone;
        }
        if (StopFlag.load()) return SendOutcome::kStopped;
        if (ulWaited >= kConfirmationTimeoutMs) {
            usResult = kSendNoConfirmation;
            return SendOutcome::kDone;
        }
        plat::SleepMs(kPollMs);
    }
}

void QueueCopy(int nBus, uint8_t* pbTelegram, uint16_t usLength, uint8_t ucRepeat) {
    // Changes the repeat byte of the local copy only; the caller advances past the original
    // element itself.
    pbTelegram[TG_REPEAT] = ucRepeat;
    QueueTelegram(static_cast<uint8_t>(nBus), usLength, pbTelegram);
}

void Failed(int nBus, TelegramRing& ring, uint8_t* pbTelegram, uint16_t usLength, bool bLast) {
    const uint32_t ulWords = TelegramRing::ElementWords(kTransmitHeaderWords, usLength);
    const uint8_t ucRepeat = pbTelegram[TG_REPEAT];
    // The repeat delay is slept only when the failed element is the last one in the ring, so
    // elements behind it are not held up.
    const bool bWaitRepeat = bLast && g_config.MaxRepeat != 0;
    switch (pbTelegram[TG_FIRST_BLOCK + BLOCK_TYPE]) {
        case kTypeAck:
            if (ucRepeat != 0) return;  // sent again on the next step
            if (bWaitRepeat) plat::SleepMs(g_config.RepeatDelay);
            // The copy, queued again with repeat count 2, is dropped unsent by the repeat check in
            // TransmitStep when MaxRepeat is below 2.
            QueueCopy(nBus, pbTelegram, usLength, 2);
            ring.Advance(ulWords);
            return;
        case kTypeAlive:
            // A lost alive telegram is repeated once; the station's timer tells whether it is gone.
            if (ucRepeat == 0) QueueCopy(nBus, pbTelegram, usLength, 1);
            ring.Advance(ulWords);
            return;
        case kTypeFileTransfer:
            // Counts the repeat byte from 0 to 1 to 2, which gives three sends at most. After that
            // the transfer is told that the telegram failed.
            if (ucRepeat < 2) {
                if (bLast) plat::SleepMs(kFileTransferRepeatMs);
                QueueCopy(nBus, pbTelegram, usLength, static_cast<uint8_t>(ucRepeat + 1));
            } else {
                FtTelegramDone(pbTelegram, usLength, false);
            }
            ring.Advance(ulWords);
            return;
        default:
            // The element stays at the read position with its repeat byte raised, and it is sent
            // again on the next step. With MaxRepeat 3 it is sent with counts 0 to 3, and then the
            // check in TransmitStep drops it.
            ring.PokeByte(kTransmitHeaderWords, TG_REPEAT, static_cast<uint8_t>(ucRepeat + 1));
            if (bWaitRepeat) plat::SleepMs(g_config.RepeatDelay);
            return;
    }
}

}  // namespace

uint16_t LinkStatusResult(uint16_t usLinkStatus) {
    if (usLinkStatus == FDL_LS_OK) return kSendOk;
    if (usLinkStatus == FDL_LS_RR || usLinkStatus == FDL_LS_RS)
        return static_cast<uint16_t>(kSendNotReady + usLinkStatus);
    // Only the low byte of an unknown status is kept. For example, status 0x0107 gives 0x307.
    return static_cast<uint16_t>(kSendNegative + (usLinkStatus & 0xFF));
}

bool TransmitStep(int nBus) {
    const auto pRing = TransmitRing(nBus);
    // A missing or empty ring counts as a finished step, so the thread keeps running.
    if (!pRing || pRing->Empty()) return true;
    TelegramRing& ring = *pRing;
    const uint16_t usLength = ring.PeekWord(0);
    const uint32_t ulWords = TelegramRing::ElementWords(kTransmitHeaderWords, usLength);
    // A length from 4 to 255 bytes fits the copy buffer, and the element must lie within the
    // published words.
    if (usLength < kMinElement || usLength >= kMaxElement || ulWords > ring.UsedWords()) {
        ReportDamagedRing(ring, usLength);
        return true;
    }
    uint8_t aucTelegram[kMaxElement];
    ring.PeekBytes(kTransmitHeaderWords, aucTelegram, usLength);
    // Dropped without being sent, because the element has been repeated more times than the
    // configuration allows.
    if (aucTelegram[TG_REPEAT] > g_config.MaxRepeat) {
        // A file transfer waits for each of its telegrams: it hears of one dropped here too.
        if (aucTelegram[TG_FIRST_BLOCK + BLOCK_TYPE] == kTypeFileTransfer) {
            FtTelegramDone(aucTelegram, usLength, false);
        }
        ring.Advance(ulWords);
        return true;
    }
    uint16_t usResult = kSendOk;
    // On stop the element stays unread, and false ends the transmitter loop.
    if (Send(nBus, aucTelegram, usLength, usResult) == SendOutcome::kStopped) return false;
    if (usResult == kSendOk) {
        const uint8_t ucType = aucTelegram[TG_FIRST_BLOCK + BLOCK_TYPE];
        if (ucType == kTypeAlive) MarkStationAnswered(aucTelegram[TG_DESTINATION]);
        if (ucType == kTypeFileTransfer) FtTelegramDone(aucTelegram, usLength, true);
        ring.Advance(ulWords);
        return true;
    }
    // The element is the last one when it covers every used word, that is, when nothing else is
    // waiting behind it.
    Failed(nBus, ring, aucTelegram, usLength, ring.UsedWords() == ulWords);
    return true;
}

void TransmitterThread(int nBus) {
    // Each bus sets its own running flag, which other threads can read to see whether this
    // transmitter is still running.
    auto& bRunning = g_abRunning[nBus == 0 ? kThreadSndBus0 : kThreadSndBus1];
    bRunning.store(true);
    while (!StopFlag.load()) {
        const auto pRing = TransmitRing(nBus);
        if (!pRing || pRing->Empty()) {
            plat::SleepMs(kPollMs);
            continue;
        }
        if (!TransmitStep(nBus)) break;
        // Sleeps only when the ring has run empty; otherwise the next element is sent at once.
        if (pRing->Empty()) plat::SleepMs(kPollMs);
    }
    bRunning.store(false);
}
