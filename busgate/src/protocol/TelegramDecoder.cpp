// Received telegrams, decoded block by block and record by record. Telegrams are outside input:
// every block header and record is checked against the block and the telegram before it is read,
// and a telegram that fails a check ends there without costing the ones behind it.
#include <algorithm>
#include <atomic>

#include "FdlProtocol.h"
#include "FdlTransport.h"
#include "ProtocolCounters.h"
#include "TelegramRecords.h"
#include "frame/BusgateMessages.h"
#include "linkcore/telegram.h"

namespace {

constexpr uint8_t kMaxStationAddress = 63;
constexpr size_t kMaxBlockRemaining = 1024;
constexpr int kMsgWrongTele = 31;

std::atomic<uint32_t> s_cDropped{0};

// Decodes the blocks from offset 6 to the end of the telegram; false when a check ended it early.
bool DecodeBlocks(uint8_t ucBus, std::span<const uint8_t> telegram) {
    const uint8_t ucSource = telegram[TG_SOURCE];
    size_t stPos = TG_FIRST_BLOCK;
    size_t stRemaining = 0;  // record bytes left in the current block
    uint8_t ucType = 0;
    while (stPos < telegram.size()) {
        if (stRemaining == 0) {
            if (telegram.size() - stPos < BLOCK_HEADER_SIZE) return false;
            const uint16_t usBlockLength = TgGet16(&telegram[stPos + BLOCK_LENGTH]);
            if (usBlockLength < BLOCK_HEADER_SIZE) return false;
            ucType = telegram[stPos + BLOCK_TYPE];
            stRemaining = usBlockLength - BLOCK_HEADER_SIZE;
            if (stRemaining > kMaxBlockRemaining) return false;
            stPos += BLOCK_HEADER_SIZE;
            continue;
        }
        const std::span<const uint8_t> rec =
            telegram.subspan(stPos, std::min(stRemaining, telegram.size() - stPos));
        const std::optional<size_t> stLength = RecordLength(ucType, rec);
        if (!stLength) return false;
        if (ucType == BT_INITIAL_UPDATE && !InitialUpdateLengthValid(*stLength)) {
            PrintMessage(kMsgWrongTele, static_cast<unsigned>(stPos));
            return false;
        }
        if (*stLength == 0 || *stLength > rec.size()) return false;
        ApplyRecord(ucBus, ucSource, ucType, rec.first(*stLength));
        stPos += *stLength;
        stRemaining -= *stLength;
    }
    return true;
}

}  // namespace

uint32_t DroppedTelegrams() { return s_cDropped.load(std::memory_order_relaxed); }

void ProcessTelegram(uint8_t ucBus, const uint8_t* pbTelegram, uint16_t usLength) {
    if (!pbTelegram || usLength < TG_HEADER_SIZE || pbTelegram[TG_SOURCE] > kMaxStationAddress) {
        s_cDropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    StationHeard(ucBus, pbTelegram[TG_SOURCE]);
    if (!DecodeBlocks(ucBus, {pbTelegram, usLength})) {
        s_cDropped.fetch_add(1, std::memory_order_relaxed);
    }
}
