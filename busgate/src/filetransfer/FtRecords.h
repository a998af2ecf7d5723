// File-transfer records (block type 24). The block is built like every other block (block length
// big-endian, record size 0 because the records differ in length); the records inside are
// little-endian:
//
// | offset | width | field                                                                     |
// |--------|-------|---------------------------------------------------------------------------|
// | 0      | u32   | kind: 1 handshake, 2 header, 3 data, 4 close, 5 error report               |
// | 4      | u16   | record length: the bytes of the whole record, the receiver steps over them |
// | 6      | ...   | by kind, below                                                             |
//
// - handshake (12 bytes): value u32 at 6 (1 access request, 2 granted, 3 refused, 4 header
//   accepted, 5 close accepted), SAP u16 at 10 (3 in the request, the partner SAP in a reply);
// - header (34): name at 6 (16 bytes, name and extension, zero-filled), size u32 at 22,
//   modification time u32 at 26 (seconds since 1970), 0 u32 at 30;
// - data (22 + n, n rounded up to even): chunk number u32 at 6 (from 1), file offset u32 at 10,
//   n u32 at 14, checksum u32 at 18, then the n data bytes (odd n padded with one 0 byte);
// - close (38): name, size and modification time as in the header, bytes of the file sent u32
//   at 30, total data bytes sent in this transfer u32 at 34;
// - error report (10): code u32 at 6 (1 access, 2 header or open, 3 data, 4 close).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

enum FtKind : uint32_t {
    kFtHandshake = 1,
    kFtHeader = 2,
    kFtData = 3,
    kFtClose = 4,
    kFtError = 5,
};

enum FtHandshakeValue : uint32_t {
    kFtAccessRequest = 1,
    kFtGranted = 2,
    kFtRefused = 3,
    kFtHeaderAccepted = 4,
    kFtCloseAccepted = 5,
};

enum FtErrorCode : uint32_t {
    kFtErrorAccess = 1,
    kFtErrorOpen = 2,
    kFtErrorData = 3,
    kFtErrorClose = 4,
};

constexpr uint8_t kBlockTypeFileTransfer = 24;
constexpr size_t kFtNameSize = 16;
constexpr size_t kFtChunkMax = 208;
constexpr size_t kFtHandshakeLength = 12;
constexpr size_t kFtHeaderLength = 34;
constexpr size_t kFtDataFixedLength = 22;
constexpr size_t kFtCloseLength = 38;
constexpr size_t kFtErrorLength = 10;

// The fields of the file that header and close records carry.
struct FtFileInfo {
    char achName[kFtNameSize] = {};
    uint32_t ulSize = 0;
    uint32_t ulModified = 0;
};

// One received record, its fields read by kind (the others stay 0).
struct FtRecord {
    uint32_t ulKind = 0;
    uint32_t ulValue = 0;           // handshake value, chunk number or error code
    uint16_t usSap = 0;             // handshake
    FtFileInfo file;                // header, close
    uint32_t ulSent = 0;            // close
    uint32_t ulTotal = 0;           // close
    uint32_t ulOffset = 0;          // data
    uint32_t ulChecksum = 0;        // data
    std::span<const uint8_t> data;  // data: n bytes, inside the record that was read
};

// The checksum of a data chunk: A = (A + c) rotated right by 1, B = (B xor c) rotated left by 1
// over every byte c, both from 0; the result A + B.
uint32_t FtChecksum(std::span<const uint8_t> data);

// The header name of a file: its last path component, at most 16 characters.
FtFileInfo FtFileName(const std::string& strPath);

std::vector<uint8_t> FtHandshakeRecord(uint32_t ulValue, uint16_t usSap);
std::vector<uint8_t> FtHeaderRecord(const FtFileInfo& file);
std::vector<uint8_t> FtDataRecord(uint32_t ulChunk, uint32_t ulOffset,
                                  std::span<const uint8_t> data);
std::vector<uint8_t> FtCloseRecord(const FtFileInfo& file, uint32_t ulSent, uint32_t ulTotal);
// An error report, or with another kind a record of that kind carrying ulCode.
std::vector<uint8_t> FtCodeRecord(uint32_t ulKind, uint32_t ulCode);

// The telegram [destination][source][sequence][0][0][0] with one type-24 block holding record.
std::vector<uint8_t> FtTelegram(uint8_t ucDestination, uint8_t ucSource, uint8_t ucSequence,
                                const std::vector<uint8_t>& record);

// Reads a record whose length word the decoder has already checked against its block; nothing
// when it is too short for its kind or its data do not fit.
std::optional<FtRecord> FtReadRecord(std::span<const uint8_t> rec);
