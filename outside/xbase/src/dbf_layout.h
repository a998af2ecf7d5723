// DBF table file layout: the 32-byte header and the 32-byte field descriptors.
//
//  header (offset 0, 32 bytes)
//  | off | size | meaning                                                       |
//  |   0 |    1 | version: 0x03 no memo, 0xF5 FPT memo (ASCII refs), 0x30.. VFP  |
//  |   1 |    3 | date of last update: year - 1900, month, day                  |
//  |   4 |    4 | record count, uint32 LE (deleted records included)            |
//  |   8 |    2 | header length = offset of record 1, uint16 LE                 |
//  |  10 |    2 | record length including the deletion byte, uint16 LE          |
//  |  28 |    1 | table flags: 0x01 structural index, 0x02 memo, 0x04 container  |
//  |  29 |    1 | code page mark (0x03 = cp1252)                                |
//
//  field descriptor (from offset 32, 32 bytes each, ended by a 0x0D byte)
//  | off | size | meaning                                                       |
//  |   0 |   11 | name, NUL padded, at most 10 characters                       |
//  |  11 |    1 | type letter                                                   |
//  |  12 |    4 | displacement in the record, uint32 LE (not trusted on read)   |
//  |  16 |    1 | length (C fields: low byte, byte 17 the high byte)            |
//  |  17 |    1 | decimals                                                      |
//  |  18 |    1 | VFP field flags: 0x01 system column, 0x02 nullable            |
//
//  records start at the header length: byte 0 ' ' live or '*' deleted, then the fields.
//  0x1A may follow the last record; the count in the header is what counts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace xbase {

inline constexpr size_t kDbfHeaderSize = 32;
inline constexpr size_t kDbfDescriptorSize = 32;
inline constexpr size_t kDbfOffVersion = 0;
inline constexpr size_t kDbfOffDate = 1;
inline constexpr size_t kDbfOffRecordCount = 4;
inline constexpr size_t kDbfOffHeaderLength = 8;
inline constexpr size_t kDbfOffRecordLength = 10;
inline constexpr size_t kDbfOffFlags = 28;
inline constexpr size_t kDbfOffCodePage = 29;

inline constexpr size_t kFieldOffName = 0;
inline constexpr size_t kFieldNameSize = 11;
inline constexpr size_t kFieldOffType = 11;
inline constexpr size_t kFieldOffDisplacement = 12;
inline constexpr size_t kFieldOffLength = 16;
inline constexpr size_t kFieldOffDecimals = 17;
inline constexpr size_t kFieldOffFlags = 18;
inline constexpr size_t kMaxFieldNameLength = 10;

inline constexpr std::byte kDescriptorEnd{0x0D};
inline constexpr std::byte kEndOfFile{0x1A};
inline constexpr char kLiveMark = ' ';
inline constexpr char kDeletedMark = '*';

inline constexpr uint8_t kVersionNoMemo = 0x03;
inline constexpr uint8_t kVersionFptMemo = 0xF5;
inline constexpr uint8_t kFlagStructuralIndex = 0x01;
inline constexpr uint8_t kFlagHasMemo = 0x02;
inline constexpr uint8_t kCodePageAnsi = 0x03;
inline constexpr uint8_t kFieldFlagNullable = 0x02;
inline constexpr size_t kMaxRecordLength = 65535;
// A record number must keep its lock byte inside the lock-all range (see lock_manager.h).
inline constexpr uint32_t kMaxRecordCount = 0x07FFFFFE;

enum class MemoKind { kNone, kFpt, kDbt };

struct FieldDesc {
    std::string name;
    char type = 'C';
    uint32_t length = 0;
    uint8_t decimals = 0;
    uint8_t flags = 0;
    uint32_t offset = 0;  // in the record, computed from the lengths
};

struct DbfHeader {
    uint8_t version = kVersionNoMemo;
    uint8_t date[3] = {0, 1, 1};
    uint32_t recordCount = 0;
    uint16_t headerLength = 0;
    uint16_t recordLength = 0;
    uint8_t flags = 0;
    uint8_t codePage = kCodePageAnsi;
    std::vector<FieldDesc> fields;
};

// Version bytes that share the layout this engine reads. Others are refused.
bool isReadableVersion(uint8_t version);
// Which memo file the version pairs with its memo fields.
MemoKind memoKindOf(uint8_t version);
// VFP tables store memo references and some types as binary.
bool isVfpVersion(uint8_t version);

// Parses the fixed header bytes (no fields).
DbfHeader parseFixedHeader(std::span<const std::byte, kDbfHeaderSize> bytes);
// Parses descriptors from the bytes after the fixed header; false when no terminator is found
// within the header length or a descriptor is malformed.
bool parseDescriptors(std::span<const std::byte> bytes, std::vector<FieldDesc>& fields);
// Sets field offsets from their lengths; gives the record length they add up to.
size_t layOutFields(std::vector<FieldDesc>& fields);

// Builds the header bytes (fixed part, descriptors, 0x0D) for a new or rewritten table.
std::vector<std::byte> serializeHeader(const DbfHeader& header);
// The fixed 32 bytes with today's date, for header rewrites after appends.
void writeFixedHeader(const DbfHeader& header, std::span<std::byte, kDbfHeaderSize> out);
// Today's date in the header's three bytes.
void stampToday(DbfHeader& header);

}  // namespace xbase
