// Byte layout of CDX compound index files: 512-byte pages, 1024-byte tree headers (one for the
// tag directory at offset 0 and one per tag), interior nodes and compact leaves. Pointers are
// byte offsets; kNoPage marks none. Reader and writer share these constants.
//
// Tree header (1024 bytes):
// | offset | size | meaning                                                              |
// |--------|------|----------------------------------------------------------------------|
// | 0      | 4    | root node offset, LE                                                 |
// | 4      | 4    | free page list head, LE (0 or kNoPage = none)                        |
// | 8      | 4    | change counter, BE (directory header; bumped by each write session)  |
// | 12     | 2    | key length, LE (directory: 10)                                       |
// | 14     | 1    | options: kOption* bits                                               |
// | 15     | 1    | signature, 1                                                         |
// | 502    | 2    | descending, LE (0 or 1)                                              |
// | 504    | 2    | where the FOR expression starts in the pool, LE                      |
// | 506    | 2    | FOR expression length with its NUL, LE (1 = none)                    |
// | 508    | 2    | where the key expression starts in the pool, LE (0)                  |
// | 510    | 2    | key expression length with its NUL, LE                               |
// | 512    | 512  | pool: key expression, NUL, FOR expression, NUL                       |
//
// Node head (12 bytes, every node):
// | 0 | 2 | attributes, LE: kNodeRoot | kNodeLeaf bits (0 = interior)          |
// | 2 | 2 | number of keys, LE                                                  |
// | 4 | 4 | left sibling offset, LE, kNoPage at the end of the level            |
// | 8 | 4 | right sibling offset, LE                                            |
//
// Interior node: from 12, entries of key length + 8 bytes: the key (padded with the fill byte),
// record number BE, child offset BE; each entry holds the last key of its child's subtree.
//
// Compact leaf (after the head):
// | 12 | 2 | free bytes, LE: 512 - 24 - count * N - stored key bytes          |
// | 14 | 4 | record number mask, LE                                            |
// | 18 | 1 | duplicate-count mask                                              |
// | 19 | 1 | trailing-count mask                                               |
// | 20 | 1 | R: record number bits                                             |
// | 21 | 1 | D: duplicate-count bits                                           |
// | 22 | 1 | T: trailing-count bits                                            |
// | 23 | 1 | N: bytes per entry (R + D + T = 8 N)                              |
// | 24 | . | entries of N bytes (LE: recno, then dup, then trailing), growing up |
// | .. | . | stored key bytes, growing down from 512                           |
#pragma once

#include <cstddef>
#include <cstdint>

namespace xbase::cdx {

inline constexpr size_t kPageSize = 512;
inline constexpr size_t kHeaderSize = 1024;
inline constexpr uint32_t kNoPage = 0xFFFFFFFF;
inline constexpr uint64_t kLockOffset = 0x7FFFFFFE;  // read while reading, write while writing

inline constexpr size_t kRootAt = 0;
inline constexpr size_t kFreeListAt = 4;
inline constexpr size_t kCounterAt = 8;
inline constexpr size_t kKeyLengthAt = 12;
inline constexpr size_t kOptionsAt = 14;
inline constexpr size_t kSignatureAt = 15;
inline constexpr size_t kDescendingAt = 502;
inline constexpr size_t kForStartAt = 504;
inline constexpr size_t kForLengthAt = 506;
inline constexpr size_t kKeyStartAt = 508;
inline constexpr size_t kKeyExprLengthAt = 510;
inline constexpr size_t kPoolAt = 512;
inline constexpr size_t kPoolSize = 512;
inline constexpr uint8_t kSignature = 0x01;

inline constexpr uint8_t kOptionUnique = 0x01;
inline constexpr uint8_t kOptionFor = 0x08;
inline constexpr uint8_t kOptionCompact = 0x20;
inline constexpr uint8_t kOptionCompound = 0x40;
inline constexpr uint8_t kOptionDirectory = 0x80;

inline constexpr size_t kAttributesAt = 0;
inline constexpr size_t kCountAt = 2;
inline constexpr size_t kLeftAt = 4;
inline constexpr size_t kRightAt = 8;
inline constexpr size_t kNodeHeadSize = 12;
inline constexpr uint16_t kNodeRoot = 1;
inline constexpr uint16_t kNodeLeaf = 2;

inline constexpr size_t kLeafFreeAt = 12;
inline constexpr size_t kRecMaskAt = 14;
inline constexpr size_t kDupMaskAt = 18;
inline constexpr size_t kTrailMaskAt = 19;
inline constexpr size_t kRecBitsAt = 20;
inline constexpr size_t kDupBitsAt = 21;
inline constexpr size_t kTrailBitsAt = 22;
inline constexpr size_t kEntryBytesAt = 23;
inline constexpr size_t kLeafEntriesAt = 24;

inline constexpr size_t kDirectoryKeyLength = 10;
inline constexpr size_t kMaxKeyLength = 240;
// Room for interior entries after the node head.
inline constexpr size_t kInteriorRoom = 500;

}  // namespace xbase::cdx
