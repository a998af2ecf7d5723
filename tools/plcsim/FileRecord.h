// The records of a file transfer (block type 24). The block header is big-endian like every
// other block; the records inside are little-endian:
//
// | offset | width | field                                                                    |
// |--------|-------|--------------------------------------------------------------------------|
// | 0      | u32   | kind: 1 handshake, 2 header, 3 data, 4 close, 5 error report             |
// | 4      | u16   | record length: the reader steps over this many bytes to the next record  |
// | 6      | u32   | handshake: 1 access request, 2 granted, 3 refused, 4 header accepted,    |
// |        |       | 5 close accepted; data: chunk number from 1; error report: the stage      |
// |        |       | (1 access, 2 header, 3 data, 4 close)                                    |
// | 10     | u16   | handshake: SAP to use                                                    |
//
// | kind   | length | fields after the kind and length                                        |
// |--------|--------|-------------------------------------------------------------------------|
// | 1      | 12     | value (u32), SAP (u16)                                                  |
// | 5      | 10     | stage (u32)                                                             |
// | 2      | 34     | name (16 bytes, NUL-padded), size, modification time, 0 (u32 each)      |
// | 3      | 22 + n | chunk, file offset, n, checksum (u32 each), n data bytes (+1 pad if odd)|
// | 4      | 38     | name (16), size, modification time, bytes sent, total bytes sent (u32)  |
//
// The data bytes start at offset 22. Some senders state 34 + n as a data record's length, more
// than the record holds, so only the bytes the block really has are trusted.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Telegram.h"

namespace plcsim {

constexpr uint8_t kBlockFile = 24;

enum class FileKind : uint32_t { kHandshake = 1, kHeader = 2, kData = 3, kClose = 4, kError = 5 };

enum FileHandshake : uint32_t {
    kFileAccessRequest = 1,
    kFileGranted = 2,
    kFileRefused = 3,
    kFileHeaderAccepted = 4,
    kFileCloseAccepted = 5,
};

// Stages named by an error report.
enum FileStage : uint32_t { kStageAccess = 1, kStageHeader = 2, kStageData = 3, kStageClose = 4 };

constexpr size_t kFileNameSize = 16;
constexpr size_t kFileChunkMax = 208;
constexpr size_t kFileDataOffset = 22;

// One record taken from a block; the fields its kind does not carry stay 0.
struct FileRecord {
    uint32_t kind = 0;
    uint32_t value = 0;  // handshake value, chunk number or error stage
    uint16_t sap = 0;
    std::string name;  // up to the first NUL of the 16 name bytes
    uint32_t size = 0;
    uint32_t modified = 0;
    uint32_t offset = 0;
    uint32_t checksum = 0;
    uint32_t bytesSent = 0;
    uint32_t total = 0;
    std::span<const uint8_t> data;  // points into the block
};

// The records of a type-24 block, or nothing when a record does not fit the block (a record
// shorter than its kind's fields, or data running past the block's end).
std::optional<std::vector<FileRecord>> SplitFileRecords(std::span<const uint8_t> records);

// Two 32-bit sums over the bytes: A = (A + c) rotated right by 1, B = (B xor c) rotated left by 1;
// the checksum is A + B.
uint32_t FileChecksum(std::span<const uint8_t> bytes);

// A telegram of one handshake record (value, SAP) or error report (stage) to the driver.
std::vector<uint8_t> FileHandshakeTelegram(const TelegramHead& head, uint32_t ulValue,
                                           uint16_t usSap);
std::vector<uint8_t> FileErrorTelegram(const TelegramHead& head, uint32_t ulStage);

}  // namespace plcsim
