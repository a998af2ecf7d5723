// The records of received blocks: how long each is and what it does to the process data.
// Records are handed over whole: the decoder has checked them against their block and the
// telegram before any of these functions reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// Block types the driver sends or that need a check of their own.
enum : uint8_t {
    BT_TIME = 3,
    BT_RELATIVE_LIMIT = 16,
    BT_INITIAL_UPDATE = 17,
    BT_FILE_TRANSFER = 24,
};

// Returned by RecordLength when the record's length cannot be read from the bytes at hand.
inline constexpr size_t kUnreadableLength = SIZE_MAX;

// The length of the record of block type ucType that starts the bytes of rec (what is left of its
// block inside the telegram). Nothing for a type the driver does not know; 0 for a length field
// that makes no record.
std::optional<size_t> RecordLength(uint8_t ucType, std::span<const uint8_t> rec);

// True when an initial-update record of length stLength may be decoded: at least its fixed part
// and at most 8 limit entries.
bool InitialUpdateLengthValid(size_t stLength);

// Applies one whole record received on bus ucBus from station ucSource.
void ApplyRecord(uint8_t ucBus, uint8_t ucSource, uint8_t ucType, std::span<const uint8_t> rec);

// Initial update (block type 17): ends the interrogation that is pending, hands the record to the
// server and reports it on the console.
void ApplyInitialUpdate(std::span<const uint8_t> rec);
