// Compact leaf coding: per entry a little-endian bit field (record number, duplicate count,
// trailing count) and the key bytes that are neither copied from the previous key nor fill.
#include <algorithm>

#include "byte_order.h"
#include "cdx_node.h"

namespace xbase::cdx {
namespace {

// Bits needed to write n (1 for 0 and 1).
uint8_t bitsFor(size_t n) {
    // Starts at one bit and widens until 2^bits exceeds n. Example: n = 10 gives 2, 4 and 8, all
    // at most 10, then 16, so 4 bits; n = 16 needs 5.
    uint8_t bits = 1;
    while ((size_t{1} << bits) <= n) ++bits;
    return bits;
}

// A key that is all fill, or empty, counts every byte as trailing. Example: "AB  " with fill ' '
// has its last kept byte at 1, so 4 - 1 - 1 = 2.
size_t trailingFill(std::string_view key, char fill) {
    size_t kept = key.find_last_not_of(fill);
    return kept == std::string_view::npos ? key.size() : key.size() - kept - 1;
}

// The 64-bit guard matters because shifting a 64-bit one by 64 is undefined.
uint64_t mask(unsigned bits) { return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1; }

// Bytes per entry: the fewest (from 3) whose record number bits hold largest.
size_t entryBytesFor(uint32_t largest, uint8_t countBits) {
    // The record number gets what is left after two count fields of countBits each. Example:
    // countBits 4 and 3 bytes leave 16 bits (largest 65535), so a largest of 70000 needs 4 bytes,
    // which leave 24 bits. Once 32 bits are left, any uint32_t fits and the loop stops.
    size_t entryBytes = 3;
    while (8 * entryBytes - 2 * countBits < 32 &&
           largest > mask(unsigned(8 * entryBytes - 2 * countBits))) {
        ++entryBytes;
    }
    return entryBytes;
}

// Leading bytes key shares with the previous key. Never fill bytes: readers that rebuild fill
// differently would get them wrong.
size_t sharedPrefix(std::string_view key, size_t trail, std::string_view previous,
                    size_t previousTrail, size_t keyLength) {
    // The prefix may not reach into either key's trailing fill. Example: keyLength 10, trail 3 and
    // previous trail 5 give a cap of 5. Both keys must have at least cap bytes.
    size_t cap = keyLength - std::max(trail, previousTrail);
    size_t dup = 0;
    while (dup < cap && key[dup] == previous[dup]) ++dup;
    return dup;
}

}  // namespace

// entryBytes_ starts at the width needed for a largest record number of 0.
LeafSpace::LeafSpace(size_t keyLength, char fill)
    : keyLength_(keyLength),
      fill_(fill),
      countBits_(bitsFor(keyLength)),
      entryBytes_(entryBytesFor(0, countBits_)) {}

// Repeats one step of encodeEntries's layout so that the page check agrees with the real encoding.
bool LeafSpace::add(std::string_view key, uint32_t recNo) {
    size_t trail = trailingFill(key, fill_);
    // The first key of a leaf shares nothing, as in encodeEntries.
    size_t dup = count_ == 0 ? 0 : sharedPrefix(key, trail, previous_, previousTrail_, keyLength_);
    size_t stored = keyLength_ - dup - trail;
    // Only a new largest record number can widen the entries, and then it widens all of them.
    // Example: 10 entries at 3 bytes plus one needing 4 take 11 × 4 = 44 bytes, not 33.
    size_t entryBytes = recNo > largest_ ? entryBytesFor(recNo, countBits_) : entryBytes_;
    // Nothing is changed before this check, so on false the caller can start a new leaf with the
    // same key.
    if (kLeafEntriesAt + (count_ + 1) * entryBytes + stored_ + stored > kPageSize) return false;
    stored_ += stored;
    ++count_;
    largest_ = std::max(largest_, recNo);
    entryBytes_ = entryBytes;
    // Only a view is kept, not a copy of the key.
    previous_ = key;
    previousTrail_ = trail;
    return true;
}

// previous_ and previousTrail_ are left as they are: with count_ at 0, add ignores them.
void LeafSpace::clear() {
    count_ = 0;
    stored_ = 0;
    largest_ = 0;
    entryBytes_ = entryBytesFor(0, countBits_);
}

// Reads the widths that encodeEntries wrote and checks them. It then walks the entry table forward
// while taking key bytes backward from the page end.
bool decodeLeaf(const Page& page, size_t keyLength, char fill, Node& out, const char*& why) {
    const uint8_t* p = page.data();
    size_t count = Le16::load(page, kCountAt);
    unsigned recBits = p[kRecBitsAt];
    unsigned dupBits = p[kDupBitsAt];
    unsigned trailBits = p[kTrailBitsAt];
    size_t entryBytes = p[kEntryBytesAt];
    // An empty leaf returns before its widths are checked, so those bytes are never validated.
    if (count == 0) return true;
    // At most 8 bytes lets one uint64_t load hold an entry. The three widths must fill the entry
    // exactly, and the record field must fit a uint32_t.
    if (entryBytes == 0 || entryBytes > 8 || recBits + dupBits + trailBits != 8 * entryBytes ||
        recBits > 32) {
        why = "leaf bit widths";
        return false;
    }
    // The whole entry table must lie in the page before any entry is read.
    size_t entriesEnd = kLeafEntriesAt + count * entryBytes;
    if (entriesEnd > kPageSize) {
        why = "leaf key count";
        return false;
    }
    out.entries.resize(count);
    size_t keyEnd = kPageSize;
    const std::string* previous = nullptr;
    for (size_t i = 0; i < count; ++i) {
        // Fields run up from the low bits: record number, then duplicate count, then trailing
        // count.
        uint64_t v = LittleEndian::load(page, kLeafEntriesAt + i * entryBytes, entryBytes);
        Entry& entry = out.entries[i];
        entry.recNo = static_cast<uint32_t>(v & mask(recBits));
        size_t dup = (v >> recBits) & mask(dupBits);
        size_t trail = (v >> (recBits + dupBits)) & mask(trailBits);
        // The first entry has no previous key to copy from, so its duplicate count must be 0.
        if (dup + trail > keyLength || (previous == nullptr && dup != 0)) {
            why = "leaf duplicate or trailing count";
            return false;
        }
        size_t stored = keyLength - dup - trail;
        // Key bytes are packed downward from the page end, each entry's bytes just below the
        // previous one's. They must not reach into the entry table.
        if (keyEnd < entriesEnd + stored) {
            why = "leaf key bytes overlap the entries";
            return false;
        }
        keyEnd -= stored;
        entry.key.reserve(keyLength);
        // previous points into out.entries, which was resized up front, so no reallocation can
        // move it.
        if (dup != 0) entry.key.assign(*previous, 0, dup);
        entry.key.append(reinterpret_cast<const char*>(p + keyEnd), stored);
        // Rebuilds the trailing fill that was not stored.
        entry.key.append(trail, fill);
        previous = &entry.key;
    }
    return true;
}

namespace {

// The coding of count entries, whichever way the caller holds them.
template <typename KeyAt, typename RecNoAt>
bool encodeEntries(size_t count, KeyAt keyAt, RecNoAt recNoAt, const Node& head, size_t keyLength,
                   char fill, Page& out) {
    // Zeroing first leaves the gap between the entry table and the key bytes at zero.
    out.fill(0);
    uint8_t* p = out.data();
    uint8_t countBits = bitsFor(keyLength);
    uint32_t largest = 0;
    // All entries share one width, set by the largest record number.
    for (size_t i = 0; i < count; ++i) largest = std::max(largest, recNoAt(i));
    size_t entryBytes = entryBytesFor(largest, countBits);
    // The duplicate and trailing fields both use countBits, enough for any value up to keyLength.
    auto recBits = static_cast<unsigned>(8 * entryBytes - 2 * countBits);
    size_t entriesEnd = kLeafEntriesAt + count * entryBytes;
    size_t keyEnd = kPageSize;
    size_t previousTrail = 0;
    std::string_view previous;
    for (size_t i = 0; i < count; ++i) {
        std::string_view key = keyAt(i);
        size_t trail = trailingFill(key, fill);
        size_t dup = i == 0 ? 0 : sharedPrefix(key, trail, previous, previousTrail, keyLength);
        size_t stored = keyLength - dup - trail;
        // Fails as soon as the key bytes would reach into the entry table.
        if (keyEnd < entriesEnd + stored) return false;
        keyEnd -= stored;
        // Stores only the part of the key after the shared prefix and before the trailing fill.
        std::copy_n(key.data() + dup, stored, p + keyEnd);
        // Example: recBits 16, countBits 4, recNo 5, dup 2, trail 3 gives 5 | 2 << 16 | 3 << 20.
        uint64_t v =
            recNoAt(i) | uint64_t(dup) << recBits | uint64_t(trail) << (recBits + countBits);
        LittleEndian::store(out, kLeafEntriesAt + i * entryBytes, entryBytes, v);
        previous = key;
        previousTrail = trail;
    }
    if (entriesEnd > keyEnd) return false;
    Le16::store(out, kAttributesAt, head.attributes);
    Le16::store(out, kCountAt, static_cast<uint16_t>(count));
    Le32::store(out, kLeftAt, head.left);
    Le32::store(out, kRightAt, head.right);
    // The free count is the gap between the entry table and the lowest key bytes.
    Le16::store(out, kLeafFreeAt, static_cast<uint16_t>(keyEnd - entriesEnd));
    // The masks are written beside the widths; decodeLeaf reads only the widths.
    Le32::store(out, kRecMaskAt, static_cast<uint32_t>(mask(recBits)));
    p[kDupMaskAt] = static_cast<uint8_t>(mask(countBits));
    p[kTrailMaskAt] = static_cast<uint8_t>(mask(countBits));
    p[kRecBitsAt] = static_cast<uint8_t>(recBits);
    p[kDupBitsAt] = countBits;
    p[kTrailBitsAt] = countBits;
    p[kEntryBytesAt] = static_cast<uint8_t>(entryBytes);
    return true;
}

}  // namespace

bool encodeLeaf(const Node& node, size_t keyLength, char fill, Page& out) {
    const auto& entries = node.entries;
    return encodeEntries(
        entries.size(), [&](size_t i) { return std::string_view(entries[i].key); },
        [&](size_t i) { return entries[i].recNo; }, node, keyLength, fill, out);
}

// recNos.size() sets the count, so keys must hold that many keyLength slices.
bool encodeLeafRun(std::string_view keys, std::span<const uint32_t> recNos, const Node& head,
                   size_t keyLength, char fill, Page& out) {
    return encodeEntries(
        recNos.size(), [&](size_t i) { return keys.substr(i * keyLength, keyLength); },
        [&](size_t i) { return recNos[i]; }, head, keyLength, fill, out);
}

}  // namespace xbase::cdx
