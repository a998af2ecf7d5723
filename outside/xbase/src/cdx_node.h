// A CDX node decoded into whole keys, and its coding: compact leaves (cdx_leaf.cpp) and interior
// nodes (cdx_node.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "cdx_layout.h"

namespace xbase::cdx {

using Page = std::array<uint8_t, kPageSize>;

struct Entry {
    std::string key;  // key length bytes, fill included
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

// Decodes a page; false (with why set) when its counts, widths or offsets do not add up.
bool decodeNode(const Page& page, size_t keyLength, char fill, Node& out, const char*& why);
bool decodeLeaf(const Page& page, size_t keyLength, char fill, Node& out, const char*& why);

// Encodes a node; false when its entries do not fit in one page.
bool encodeNode(const Node& node, size_t keyLength, char fill, Page& out);
bool encodeLeaf(const Node& node, size_t keyLength, char fill, Page& out);
// Interior entries that fit in one node.
size_t interiorCapacity(size_t keyLength);

}  // namespace xbase::cdx
