// A CDX node decoded into whole keys, and its coding: compact leaves (cdx_leaf.cpp) and interior
// nodes (cdx_node.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cdx_layout.h"

namespace xbase::cdx {

using Page = std::array<uint8_t, kPageSize>;

struct Entry {
    std::string key;     // key length bytes, fill included
    uint32_t recNo = 0;  // the directory stores tag header offsets here
    uint32_t child = 0;  // interior nodes only
};

struct Node {
    uint16_t attributes = 0;
    uint32_t left = kNoPage;
    uint32_t right = kNoPage;
    std::vector<Entry> entries;
    bool leaf() const { return (attributes & kNodeLeaf) != 0; }
    bool root() const { return (attributes & kNodeRoot) != 0; }
};

// The entry a parent holds for the node at offset: the node's last entry, pointing at it.
inline Entry lastOf(const Node& node, uint32_t offset) {
    Entry e = node.entries.back();
    e.child = offset;
    return e;
}

// Decodes a page; false (with why set) when its counts, widths or offsets do not add up.
bool decodeNode(const Page& page, size_t keyLength, char fill, Node& out, const char*& why);
bool decodeLeaf(const Page& page, size_t keyLength, char fill, Node& out, const char*& why);

// Encodes a node; false when its entries do not fit in one page.
bool encodeNode(const Node& node, size_t keyLength, char fill, Page& out);
bool encodeLeaf(const Node& node, size_t keyLength, char fill, Page& out);
// A leaf of consecutive entries held apart: keys keyLength bytes each, one after the other; the
// head (attributes, siblings) from head, whose entries are ignored.
bool encodeLeafRun(std::string_view keys, std::span<const uint32_t> recNos, const Node& head,
                   size_t keyLength, char fill, Page& out);
// Interior entries that fit in one node.
size_t interiorCapacity(size_t keyLength);

// The room a compact leaf's entries take, counted entry by entry as encodeLeaf lays them out:
// lets a builder fill leaves without encoding each candidate.
class LeafSpace {
public:
    LeafSpace(size_t keyLength, char fill);
    // Counts key (of keyLength bytes) and recNo in when the leaf still fits one page with them;
    // false leaves the count as it was. The last key counted in must stay in place.
    bool add(std::string_view key, uint32_t recNo);
    void clear();

private:
    size_t keyLength_;
    char fill_;
    uint8_t countBits_;
    size_t count_ = 0;
    size_t stored_ = 0;  // key bytes kept in the page
    uint32_t largest_ = 0;
    size_t entryBytes_;  // for largest_
    std::string_view previous_;
    size_t previousTrail_ = 0;
};

}  // namespace xbase::cdx
