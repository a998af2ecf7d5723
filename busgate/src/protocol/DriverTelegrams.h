// Telegrams the driver builds from the server's driver messages: one block per telegram,
// [destination][own address][sequence of the block type][0][0][0][type][block length][record
// size][records]. The builders only build; the caller queues what they return.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "linkcore/fdl_rb.h"
#include "nexa/nexa.h"

using TelegramBytes = std::vector<uint8_t>;

// The longest telegram one send-data block carries; the transport refuses longer ones.
inline constexpr size_t kMaxTelegramLength = FDL_MAX_TELEGRAM;
inline constexpr size_t kMaxAcknowledgeRecords = 96;

// A message as DrvReadQueue gives it: kind (low half the type T, high half the parameter P),
// W1 and W2.
struct DriverMessage {
    uint32_t ulKind = 0;
    uint32_t ulW1 = 0;
    uint32_t ulW2 = 0;

    uint16_t Type() const { return static_cast<uint16_t>(ulKind); }
    uint16_t Param() const { return static_cast<uint16_t>(ulKind >> 16); }
    uint16_t W1lo() const { return static_cast<uint16_t>(ulW1); }
    uint16_t W1hi() const { return static_cast<uint16_t>(ulW1 >> 16); }
    uint16_t W2lo() const { return static_cast<uint16_t>(ulW2); }
    uint16_t W2hi() const { return static_cast<uint16_t>(ulW2 >> 16); }
};

// One telegram being built; Finish draws the block type's next sequence number.
class OutTelegram {
public:
    OutTelegram(uint8_t ucDestination, uint8_t ucBlockType, uint8_t ucRecordSize);
    void Put8(uint8_t uc) { _vecBytes.push_back(uc); }
    void Put16(uint16_t us);
    void Put32(uint32_t ul);
    size_t Length() const { return _vecBytes.size(); }
    TelegramBytes Finish();

private:
    TelegramBytes _vecBytes;
};

// The bus address of a server station index; 0 when the index has none.
uint8_t StationAddressOf(uint32_t ulIndex);

// The telegram of a message of type 1, 8, 14, 15, 17, 19 or 20; nothing for other types or when
// the message names no station.
std::optional<TelegramBytes> BuildMessageTelegram(const DriverMessage& msg);

// Acknowledgement list (message 9): a telegram per run of entries for one station, at most 96
// object numbers each; entries with the top bit of the station set, or for a station without an
// address, are left out.
std::vector<TelegramBytes> BuildAcknowledgementTelegrams(std::span<const ACKNENTRY> entries);

// Relative limits (message 16) of object P for station index W1lo: records of kind 3 with the
// delays as delay bytes; as many telegrams as the transmitters' length limit asks for.
std::vector<TelegramBytes> BuildRelLimitTelegrams(const DriverMessage& msg,
                                                  std::span<const RELLIMIT> entries);
