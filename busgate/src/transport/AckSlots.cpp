// Acknowledgement slots: a ring of 64 telegram buffers filled by the receivers and aged and
// flushed by the timer thread.
//
// Slots in use lie from the read index on, _cUsed of them, in the order they were opened. A slot
// in use that is not due collects further records of its bus, station and type while its block
// stays below 226 bytes; a due slot only waits for its turn to be queued. One lock guards the
// table, so a slot is never sent while a record is being appended to it.
#include "transport/AckSlots.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "BusgateGlobals.h"
#include "FdlTransport.h"
#include "linkcore/telegram.h"

namespace {

constexpr int kSlotCount = 64;
constexpr size_t kSlotBufferSize = 240;
constexpr uint16_t kMinAckDelay = 20;
constexpr uint16_t kMaxCollectedBlock = 226;
constexpr uint16_t kRecordSize = 4;
constexpr uint8_t kInUse = 1;
constexpr uint8_t kDue = 2;

struct AckSlot {
    uint8_t ucFlags = 0;
    uint8_t ucBus = 0;
    int16_t sRemainingMs = 0;
    uint8_t aucTelegram[kSlotBufferSize] = {};

    uint16_t BlockLength() const { return TgGet16(aucTelegram + TG_FIRST_BLOCK + BLOCK_LENGTH); }
};

struct AckSlotRing {
    std::mutex mutex;
    AckSlot aSlots[kSlotCount];
    int nRead = 0;
    int nWrite = 0;
    int cUsed = 0;
};

AckSlotRing& Slots() {
    static AckSlotRing ring;
    return ring;
}

// The slot that collects records for this bus, station and type, or null.
AckSlot* CollectingSlot(AckSlotRing& ring, uint8_t ucBus, uint8_t ucStation, uint8_t ucType) {
    for (int n = 0; n < ring.cUsed; ++n) {
        AckSlot& slot = ring.aSlots[(ring.nRead + n) % kSlotCount];
        if ((slot.ucFlags & kInUse) && !(slot.ucFlags & kDue) && slot.ucBus == ucBus &&
            slot.aucTelegram[TG_DESTINATION] == ucStation &&
            slot.aucTelegram[TG_FIRST_BLOCK + BLOCK_TYPE] == ucType &&
            slot.BlockLength() < kMaxCollectedBlock)
            return &slot;
    }
    return nullptr;
}

// Takes the slot at the read index when it is due; false when there is none.
bool TakeDueSlot(uint8_t& ucBus, uint8_t* pbTelegram, uint16_t& usLength) {
    AckSlotRing& ring = Slots();
    std::lock_guard lock(ring.mutex);
    if (ring.cUsed == 0) return false;
    AckSlot& slot = ring.aSlots[ring.nRead];
    if (!(slot.ucFlags & kDue)) return false;
    ucBus = slot.ucBus;
    usLength = static_cast<uint16_t>(slot.BlockLength() + TG_HEADER_SIZE);
    std::memcpy(pbTelegram, slot.aucTelegram, usLength);
    slot.ucFlags = 0;
    ring.nRead = (ring.nRead + 1) % kSlotCount;
    --ring.cUsed;
    return true;
}

}  // namespace

void ClearAckSlots() {
    AckSlotRing& ring = Slots();
    std::lock_guard lock(ring.mutex);
    for (AckSlot& slot : ring.aSlots) slot = AckSlot{};
    ring.nRead = ring.nWrite = ring.cUsed = 0;
}

bool AckSlotsInUse() {
    AckSlotRing& ring = Slots();
    std::lock_guard lock(ring.mutex);
    return ring.cUsed > 0;
}

int AddAck(uint8_t ucBus, uint8_t ucStation, uint8_t ucType, const uint8_t* pbTelegram) {
    if (g_config.AckDelay < kMinAckDelay) return 1;
    const uint8_t aucRecord[kRecordSize] = {pbTelegram[TG_SOURCE], pbTelegram[TG_SEQUENCE],
                                            pbTelegram[TG_REPEAT], 0};
    AckSlotRing& ring = Slots();
    std::lock_guard lock(ring.mutex);
    if (AckSlot* pSlot = CollectingSlot(ring, ucBus, ucStation, ucType)) {
        const uint16_t usBlock = pSlot->BlockLength();
        std::memcpy(pSlot->aucTelegram + TG_FIRST_BLOCK + usBlock, aucRecord, kRecordSize);
        TgPut16(pSlot->aucTelegram + TG_FIRST_BLOCK + BLOCK_LENGTH,
                static_cast<uint16_t>(usBlock + kRecordSize));
        return 0;
    }
    AckSlot& slot = ring.aSlots[ring.nWrite];
    if (ring.cUsed == kSlotCount || slot.ucFlags != 0) return 1;
    slot.ucBus = ucBus;
    slot.sRemainingMs = static_cast<int16_t>(g_config.AckDelay);
    const uint8_t aucHeader[] = {ucStation,
                                 static_cast<uint8_t>(g_config.OwnAddress),
                                 NextSequence(ucType),
                                 0,
                                 0,
                                 0,
                                 ucType,
                                 0,
                                 8,
                                 kRecordSize};
    std::memcpy(slot.aucTelegram, aucHeader, sizeof aucHeader);
    std::memcpy(slot.aucTelegram + sizeof aucHeader, aucRecord, kRecordSize);
    slot.ucFlags = kInUse;
    ring.nWrite = (ring.nWrite + 1) % kSlotCount;
    ++ring.cUsed;
    return 0;
}

void AgeAckSlots(uint32_t ulElapsedMs) {
    bool bAnyDue = false;
    {
        AckSlotRing& ring = Slots();
        std::lock_guard lock(ring.mutex);
        const int32_t lElapsed = static_cast<int32_t>(std::min<uint32_t>(ulElapsedMs, 0x7FFF));
        for (int n = 0; n < ring.cUsed; ++n) {
            AckSlot& slot = ring.aSlots[(ring.nRead + n) % kSlotCount];
            if (slot.ucFlags & kDue) continue;
            slot.sRemainingMs = static_cast<int16_t>(std::max(slot.sRemainingMs - lElapsed, -1));
            if (slot.sRemainingMs < 1) {
                slot.ucFlags |= kDue;
                bAnyDue = true;
            }
        }
    }
    if (!bAnyDue) return;
    uint8_t ucBus = 0;
    uint16_t usLength = 0;
    uint8_t aucTelegram[kSlotBufferSize];
    while (TakeDueSlot(ucBus, aucTelegram, usLength)) QueueTelegram(ucBus, usLength, aucTelegram);
}
