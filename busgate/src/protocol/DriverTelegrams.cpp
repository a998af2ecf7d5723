// The telegram frame the driver sends, and the telegrams of the two driver messages that carry
// lists.
#include "DriverTelegrams.h"

#include <algorithm>
#include <bit>

#include "BusgateGlobals.h"
#include "DelayByte.h"
#include "FdlTransport.h"
#include "PlcFloat.h"
#include "TelegramRecords.h"
#include "linkcore/telegram.h"

namespace {

// Entries whose station has this bit set are left out.
constexpr uint16_t kSkipStation = 0x8000;
constexpr uint8_t kAcknowledgeBlock = 9;
constexpr uint8_t kRelativeLimitKind = 3;
constexpr size_t kRelLimitRecord = 12;
// The number of 12-byte records that fit into one telegram after the telegram and block headers,
// rounded down.
constexpr size_t kMaxRelLimitRecords =
    (kMaxTelegramLength - TG_HEADER_SIZE - BLOCK_HEADER_SIZE) / kRelLimitRecord;

}  // namespace

// The header is laid out in full here with placeholders for the sequence and the block length;
// only the low byte of the own address is kept. Finish fills in both placeholders.
OutTelegram::OutTelegram(uint8_t ucDestination, uint8_t ucBlockType, uint8_t ucRecordSize)
    : _vecBytes{
          ucDestination, static_cast<uint8_t>(g_config.OwnAddress), 0, 0, 0, 0, ucBlockType, 0, 0,
          ucRecordSize} {}

// Big-endian, high byte first: 0x1234 goes out as 0x12, 0x34; Put32 follows the same order.
void OutTelegram::Put16(uint16_t us) {
    Put8(static_cast<uint8_t>(us >> 8));
    Put8(static_cast<uint8_t>(us));
}

void OutTelegram::Put32(uint32_t ul) {
    Put16(static_cast<uint16_t>(ul >> 16));
    Put16(static_cast<uint16_t>(ul));
}

TelegramBytes OutTelegram::Finish() {
    // The sequence is drawn for the block type only at Finish, so a telegram that is never
    // finished uses up no number.
    _vecBytes[TG_SEQUENCE] = NextSequence(_vecBytes[TG_FIRST_BLOCK + BLOCK_TYPE]);
    // The block length counts every byte after the telegram header.
    TgPut16(&_vecBytes[TG_FIRST_BLOCK + BLOCK_LENGTH],
            static_cast<uint16_t>(_vecBytes.size() - TG_HEADER_SIZE));
    // The bytes are moved out, so the telegram holds nothing afterwards and must not be finished
    // again.
    return std::move(_vecBytes);
}

uint8_t StationAddressOf(uint32_t ulIndex) {
    // An index beyond the table gives 0, like a station without an address.
    return ulIndex < sizeof g_config.StationAddress ? g_config.StationAddress[ulIndex] : 0;
}

std::vector<TelegramBytes> BuildAcknowledgementTelegrams(std::span<const ACKNENTRY> entries) {
    std::vector<TelegramBytes> vecTelegrams;
    std::optional<OutTelegram> telegram;
    uint16_t usStation = 0;
    size_t cRecords = 0;
    for (const ACKNENTRY& entry : entries) {
        const uint8_t ucAddress = StationAddressOf(entry.usStation);
        if ((entry.usStation & kSkipStation) || ucAddress == 0) continue;
        // A new telegram starts when the station changes or 96 records are full: 100 entries for
        // one station give 96 + 4, and a station that comes back later in the list gets a telegram
        // of its own.
        if (telegram && (entry.usStation != usStation || cRecords == kMaxAcknowledgeRecords)) {
            vecTelegrams.push_back(telegram->Finish());
            telegram.reset();
        }
        if (!telegram) {
            // Record size 2: each record is one object number.
            telegram.emplace(ucAddress, kAcknowledgeBlock, 2);
            usStation = entry.usStation;
            cRecords = 0;
        }
        telegram->Put16(entry.usObject);
        ++cRecords;
    }
    if (telegram) vecTelegrams.push_back(telegram->Finish());
    return vecTelegrams;
}

std::vector<TelegramBytes> BuildRelLimitTelegrams(const DriverMessage& msg,
                                                  std::span<const RELLIMIT> entries) {
    std::vector<TelegramBytes> vecTelegrams;
    const uint8_t ucAddress = StationAddressOf(msg.W1lo());
    // Without an address no telegram is built; the caller still frees the list.
    if (ucAddress == 0) return vecTelegrams;
    for (size_t stFirst = 0; stFirst < entries.size(); stFirst += kMaxRelLimitRecords) {
        OutTelegram telegram(ucAddress, BT_RELATIVE_LIMIT, kRelLimitRecord);
        for (const RELLIMIT& entry : entries.subspan(stFirst).first(
                 std::min(kMaxRelLimitRecords, entries.size() - stFirst))) {
            const TFVAL tfValue = entry.atfValue[0];  // a copy: the entry is packed
            telegram.Put16(msg.Param());
            telegram.Put8(kRelativeLimitKind);
            telegram.Put8(entry.ucLimit);
            telegram.Put8(EncodeDelay(entry.usDelay1));
            telegram.Put8(EncodeDelay(entry.usDelay2));
            // Float values are turned into the PLC's format, and all other values go out as their
            // raw 32 bits.
            telegram.Put32(tfValue.ulTag == NEXA_TAG_FLOAT
                               ? IeeeToPlc(std::bit_cast<float>(tfValue.ulData))
                               : tfValue.ulData);
            // Two zero bytes close the record: 2 + 1 + 1 + 1 + 1 + 4 + 2 = 12.
            telegram.Put16(0);
        }
        vecTelegrams.push_back(telegram.Finish());
    }
    return vecTelegrams;
}
