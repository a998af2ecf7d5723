// FPT memo file layout (all numbers big-endian).
//
//  header (offset 0, 512 bytes)
//  | off | size | meaning                                         |
//  |   0 |    4 | next free block, uint32 BE                      |
//  |   6 |    2 | block size in bytes, uint16 BE                  |
//
//  memo (at block number x block size)
//  | off | size | meaning                                         |
//  |   0 |    4 | block type, uint32 BE: 1 text, 0 picture        |
//  |   4 |    4 | data length, uint32 BE                          |
//  |   8 |    n | data, padded to whole blocks                    |
//
// DBT files (dBASE) read here: 512-byte blocks; dBASE IV memos start FF FF 08 00 with the
// length (header included) LE at offset 4, dBASE III memos end with 0x1A.
#pragma once

#include <cstddef>
#include <cstdint>

namespace xbase {

inline constexpr size_t kFptHeaderSize = 512;
inline constexpr size_t kFptOffNextFree = 0;
inline constexpr size_t kFptOffBlockSize = 6;
inline constexpr size_t kFptBlockHeaderSize = 8;
inline constexpr uint32_t kFptTypeText = 1;
inline constexpr uint32_t kFptDefaultBlockSize = 64;
inline constexpr size_t kDbtBlockSize = 512;
// The memo header byte that serialises allocations between writers.
inline constexpr uint64_t kFptLockOffset = 0;

}  // namespace xbase
