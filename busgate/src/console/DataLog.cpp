// The datalogger ring and its writers.
#include "DataLog.h"

#include <atomic>
#include <mutex>

#include "BusgateGlobals.h"
#include "FdlDebug.h"
#include "linkcore/fdl_rb.h"
#include "platform/clock.h"

namespace {

// The ring pointer is guarded by s_mutexRing, and writers and readers work on a copy taken through
// DataLogRing, so FreeDataLog can drop it while a writer still uses it; the ring then lives until
// the last copy is released.
constexpr uint32_t kHeaderWords = 4;  // length, tag, tick (low and high word)
constexpr uint16_t kErrorFlag = 0x80;
constexpr uint8_t kNoBusChannel = 255;

std::mutex s_mutexRing;
std::shared_ptr<TelegramRing> s_pRing;

// Drops the entry without a word when the datalogger view is off, the length is 0 or above
// kDataLogMaxLength, no ring exists, or the ring lacks room. Example: with 600 free words, a
// length of 100 needs 100 + 512 = 612, so it is dropped.
void Log(uint16_t usTag, const uint8_t* pbData, uint16_t usLength) {
    if (!g_debugView.bDataLogger.load() || usLength == 0 || usLength > kDataLogMaxLength) return;
    const auto pRing = DataLogRing();
    if (!pRing) return;
    // The tick is only taken with the time-stamp switch; otherwise the header carries 0 and the
    // console and recorder show 0.
    const uint32_t ulTick = g_switches.bTimeStamps ? plat::GetTickCount() : 0;
    const uint16_t ausHeader[kHeaderWords] = {usLength, usTag, static_cast<uint16_t>(ulTick),
                                              static_cast<uint16_t>(ulTick >> 16)};
    // The free-space check and the write both happen under the same busy guard, so the space
    // checked is the space written into.
    RingBusyGuard busy(*pRing);
    if (usLength + kDataLogMargin > pRing->FreeWords()) return;
    pRing->Write(ausHeader, pbData, usLength);
}

// Example: channel 5, SAP 3, with error gives 0x80 | 0x05 | 0x0300 = 0x0385. Channels above 127
// lose their top bit, so 255 is tagged as 127.
uint16_t Tag(int nChannel, uint8_t ucSap, bool bError) {
    return static_cast<uint16_t>((bError ? kErrorFlag : 0) | (nChannel & 0x7F) | (ucSap << 8));
}

}  // namespace

// The ring is built before the lock is taken and then replaces any earlier ring; the result is
// false when Create returned null.
bool CreateDataLog() {
    auto pRing = TelegramRing::Create(kDataLogBytes);
    std::lock_guard lock(s_mutexRing);
    s_pRing = std::move(pRing);
    return s_pRing != nullptr;
}

void FreeDataLog() {
    std::lock_guard lock(s_mutexRing);
    s_pRing.reset();
}

std::shared_ptr<TelegramRing> DataLogRing() {
    std::lock_guard lock(s_mutexRing);
    return s_pRing;
}

// Returns the first bus whose receive or send channel matches, so a channel shared by both buses
// counts for bus 0; 0 also when no bus matches.
uint8_t ChannelBus(uint8_t ucChannel) {
    for (int nBus = 0; nBus < kBusCount; ++nBus) {
        if (g_aBus[nBus].nReceive.load() == ucChannel || g_aBus[nBus].nSend.load() == ucChannel) {
            return static_cast<uint8_t>(nBus);
        }
    }
    return 0;
}

bool IsReceiveChannel(uint8_t ucChannel) {
    for (const BusChannels& bus : g_aBus) {
        if (bus.nReceive.load() == ucChannel) return true;
    }
    return false;
}

void DataLogTelegram(int nChannel, uint8_t ucSap, const uint8_t* pbTelegram, uint16_t usLength,
                     uint16_t usError) {
    // Without an error the telegram is logged as it is; with one, the error word is appended low
    // byte first. The 1022 limit keeps those two bytes within kDataLogMaxLength and within
    // aucData.
    if (usError == 0) return Log(Tag(nChannel, ucSap, false), pbTelegram, usLength);
    if (usLength > kDataLogMaxLength - 2) return;
    uint8_t aucData[kDataLogMaxLength];
    std::copy(pbTelegram, pbTelegram + usLength, aucData);
    aucData[usLength] = static_cast<uint8_t>(usError);
    aucData[usLength + 1] = static_cast<uint8_t>(usError >> 8);
    Log(Tag(nChannel, ucSap, true), aucData, static_cast<uint16_t>(usLength + 2));
}

// Data is result low, result high, channel, 0; with a request block it also holds the opcode, 0,
// and the link status low and high, 8 bytes in all. The tag's channel is kNoBusChannel masked to
// 127, and ucTag takes the SAP position.
void DataLogRequestFailure(uint8_t ucTag, int nResult, int nChannel, const uint8_t* pbBlock) {
    uint8_t aucData[8] = {static_cast<uint8_t>(nResult), static_cast<uint8_t>(nResult >> 8),
                          static_cast<uint8_t>(nChannel), 0};
    uint16_t usLength = 4;
    if (pbBlock != nullptr) {
        const uint16_t usLinkStatus = FdlGet16(pbBlock, FDL_RB_LINK_STATUS);
        aucData[4] = pbBlock[FDL_RB_OPCODE];
        aucData[5] = 0;
        aucData[6] = static_cast<uint8_t>(usLinkStatus);
        aucData[7] = static_cast<uint8_t>(usLinkStatus >> 8);
        usLength = 8;
    }
    Log(Tag(kNoBusChannel, ucTag, false), aucData, usLength);
}

// While the view is off, every call empties the ring, so nothing builds up until the view is
// turned on again.
std::optional<DataLogEntry> TakeDataLogEntry() {
    const auto pRing = DataLogRing();
    if (!pRing) return std::nullopt;
    TelegramRing& ring = *pRing;
    if (!g_debugView.bDataLogger.load()) {
        ring.DropAll();
        return std::nullopt;
    }
    if (ring.Empty()) return std::nullopt;
    const uint16_t usLength = ring.PeekWord(0);
    const uint32_t ulWords = TelegramRing::ElementWords(kHeaderWords, usLength);
    // A length word of 0 or above the limit, or one claiming more words than are in use, means the
    // read position is not at an entry start, so the whole ring is dropped instead of searching
    // for the next entry.
    if (usLength == 0 || usLength > kDataLogMaxLength || ulWords > ring.UsedWords()) {
        ring.DropAll();
        return std::nullopt;
    }
    DataLogEntry entry;
    entry.usTag = ring.PeekWord(1);
    // The tick is rebuilt from its low and high header words.
    entry.ulTick = ring.PeekWord(2) | (uint32_t{ring.PeekWord(3)} << 16);
    entry.data.resize(usLength);
    ring.PeekBytes(kHeaderWords, entry.data.data(), usLength);
    // The read position moves on only after the data has been copied out, so the writer cannot
    // reuse those words before that.
    ring.Advance(ulWords);
    return entry;
}
