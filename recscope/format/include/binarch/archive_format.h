// Layout of the binary archive file: one ring of fixed-size records behind a header and an object
// directory. Reader (recscope) and writer (archgen) take every offset and size from here.
//
// All integers are little-endian.
//
// Header, 36 bytes at offset 0:
// | offset | size | meaning                                                                  |
// |      0 |    4 | file version, signed 32-bit; only 1 is accepted                          |
// |      4 |    8 | sample interval in seconds, signed 64-bit                                |
// |     12 |    8 | max. number of records (ring slots), signed 64-bit                       |
// |     20 |   16 | archive start time as SYSTEMTIME (eight unsigned 16-bit fields, UTC)     |
//
// Object directory, 65,536 entries of 27 bytes at offset 36; entry n describes object n (entry 0
// is never an object). An entry is in use when its value format or its first point id byte is
// not zero.
// | entry offset | size | meaning                                                           |
// |            0 |   23 | point id, zero-terminated, zero-padded                            |
// |           23 |    4 | value format, unsigned 32-bit (codes below)                       |
//
// Physical records of 393,224 bytes from offset 1,769,508; record p starts at
// kFirstRecordOffset + kRecordSize * p. The writer stores logical record L in record L mod max.
// | record offset | size | meaning                                                          |
// |             0 |    8 | logical record number, signed 64-bit; -1 marks an empty slot     |
// |     8 + 6 * n |    4 | value of object n, read by its value format                      |
// |    12 + 6 * n |    2 | status word of object n, unsigned 16-bit                         |
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/win_types.h"

namespace binarch {

constexpr int32_t kFileVersion = 1;

constexpr int64_t kHeaderOffsetVersion = 0;
constexpr int64_t kHeaderOffsetInterval = 4;
constexpr int64_t kHeaderOffsetMaxRecords = 12;
constexpr int64_t kHeaderOffsetStartTime = 20;
constexpr int64_t kHeaderSize = 36;

constexpr int64_t kObjectCount = 65536;
constexpr int64_t kPointIdSize = 23;
constexpr int64_t kEntryOffsetValueFormat = 23;
constexpr int64_t kDirEntrySize = 27;
constexpr int64_t kDirectoryOffset = kHeaderSize;
constexpr int64_t kDirectorySize = kDirEntrySize * kObjectCount;

constexpr int64_t kFirstRecordOffset = kHeaderSize + kDirectorySize;
constexpr int64_t kLogRecNoSize = 8;
constexpr int64_t kSlotSize = 6;
constexpr int64_t kSlotOffsetStatus = 4;
constexpr int64_t kRecordSize = kLogRecNoSize + kSlotSize * kObjectCount;

constexpr int64_t kEmptyLogRecNo = -1;

static_assert(kFirstRecordOffset == 0x1B0024);
static_assert(kRecordSize == 0x60008);

// Value formats: the process-data server's type codes for a 4-byte object value. Any other code
// makes the value read as 0.
constexpr uint32_t kFormatLong = 0x03010000;
constexpr uint32_t kFormatFloat = 0x03020000;
constexpr uint32_t kFormatLong3 = 0x03030000;
constexpr uint32_t kFormatLong4 = 0x03040000;
constexpr uint32_t kFormatUnsigned = 0x03050000;

constexpr int64_t DirEntryOffset(int64_t nObject) {
    return kDirectoryOffset + kDirEntrySize * nObject;
}

constexpr int64_t RecordOffset(int64_t nPhysRecNo) {
    return kFirstRecordOffset + kRecordSize * nPhysRecNo;
}

// Offset of object n's slot inside a record.
constexpr int64_t SlotOffset(int64_t nObject) { return kLogRecNoSize + kSlotSize * nObject; }

// Little-endian access to unaligned fields; on a little-endian host a plain copy keeps the order.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the archive is little-endian");

template <typename T>
T LoadLe(const uint8_t* pb) {
    T value;
    std::memcpy(&value, pb, sizeof value);
    return value;
}

template <typename T>
void StoreLe(uint8_t* pb, T value) {
    std::memcpy(pb, &value, sizeof value);
}

inline SYSTEMTIME LoadStartTime(const uint8_t* pbHeader) {
    const uint8_t* pb = pbHeader + kHeaderOffsetStartTime;
    return SYSTEMTIME{LoadLe<uint16_t>(pb),      LoadLe<uint16_t>(pb + 2),
                      LoadLe<uint16_t>(pb + 4),  LoadLe<uint16_t>(pb + 6),
                      LoadLe<uint16_t>(pb + 8),  LoadLe<uint16_t>(pb + 10),
                      LoadLe<uint16_t>(pb + 12), LoadLe<uint16_t>(pb + 14)};
}

inline void StoreStartTime(uint8_t* pbHeader, const SYSTEMTIME& st) {
    uint8_t* pb = pbHeader + kHeaderOffsetStartTime;
    const uint16_t aw[] = {st.wYear, st.wMonth,  st.wDayOfWeek, st.wDay,
                           st.wHour, st.wMinute, st.wSecond,    st.wMilliseconds};
    for (uint16_t w : aw) {
        StoreLe(pb, w);
        pb += 2;
    }
}

}  // namespace binarch
