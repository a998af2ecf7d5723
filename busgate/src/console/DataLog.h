// The datalogger: a ring of 65536 bytes (the telegram ring's rules) into which the transmitters,
// the receivers and failed requests copy what they sent, received or met, and from which the
// main loop moves one entry per pass to the console and, while recording, to the recorder file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "transport/TelegramRing.h"

constexpr uint32_t kDataLogBytes = 65536;
// Free words the ring must keep beyond an entry's length before it takes it.
constexpr uint32_t kDataLogMargin = 512;
// Entries with more data bytes than this are taken for damage and dropped.
constexpr uint16_t kDataLogMaxLength = 1024;

// One entry. Tag word = 128 when an error word follows the data + channel (low 7 bits) + SAP * 256.
struct DataLogEntry {
    uint32_t ulTick = 0;  // tick count when it was logged (with /T), else 0
    uint16_t usTag = 0;
    std::vector<uint8_t> data;  // the telegram or request data, then the error word's two bytes

    uint8_t Channel() const { return static_cast<uint8_t>(usTag & 0x7F); }
    uint8_t Sap() const { return static_cast<uint8_t>(usTag >> 8); }
    bool HasError() const { return (usTag & 0x80) != 0 && data.size() >= 2; }
    // The telegram without the error word.
    size_t TelegramLength() const { return HasError() ? data.size() - 2 : data.size(); }
};

// Creates the ring; false when the memory cannot be had. FreeDataLog releases it.
bool CreateDataLog();
void FreeDataLog();

// The bus of a channel (the bus it belongs to; 0 for channels of no bus, such as 255) and whether
// it is a receive channel.
uint8_t ChannelBus(uint8_t ucChannel);
bool IsReceiveChannel(uint8_t ucChannel);

// Takes the entry at the read position; nothing when the ring is empty, the datalogger is off
// (the ring is emptied then) or the entry was damaged (dropped).
std::optional<DataLogEntry> TakeDataLogEntry();

// The ring, for the information page and the tests.
std::shared_ptr<TelegramRing> DataLogRing();
