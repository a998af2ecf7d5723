// Node head and interior node coding; leaves are in cdx_leaf.cpp.
#include "cdx_node.h"

#include <algorithm>

#include "byte_order.h"

namespace xbase::cdx {

// Each interior entry is the key plus two 4-byte numbers, the record number and the child.
// Example: keyLength 10 takes 18 bytes per entry.
size_t interiorCapacity(size_t keyLength) { return kInteriorRoom / (keyLength + 8); }

bool decodeNode(const Page& page, size_t keyLength, char fill, Node& out, const char*& why) {
    out.attributes = Le16::load(page, kAttributesAt);
    out.left = Le32::load(page, kLeftAt);
    out.right = Le32::load(page, kRightAt);
    out.entries.clear();
    // Any value above the root and leaf flags combined is rejected.
    if (out.attributes > (kNodeRoot | kNodeLeaf)) {
        why = "node attributes";
        return false;
    }
    // Leaves use the compact coding; the head fields read above are shared by both kinds.
    if (out.leaf()) return decodeLeaf(page, keyLength, fill, out, why);
    size_t count = Le16::load(page, kCountAt);
    // Checking the count before the loop keeps every read inside the interior room.
    if (count > interiorCapacity(keyLength)) {
        why = "interior key count";
        return false;
    }
    out.entries.resize(count);
    size_t at = kNodeHeadSize;
    for (Entry& entry : out.entries) {
        entry.key.assign(reinterpret_cast<const char*>(page.data() + at), keyLength);
        // Interior numbers are big-endian, unlike the little-endian head fields.
        entry.recNo = Be32::load(page, at + keyLength);
        entry.child = Be32::load(page, at + keyLength + 4);
        at += keyLength + 8;
    }
    return true;
}

bool encodeNode(const Node& node, size_t keyLength, char fill, Page& out) {
    if (node.leaf()) return encodeLeaf(node, keyLength, fill, out);
    if (node.entries.size() > interiorCapacity(keyLength)) return false;
    out.fill(0);
    Le16::store(out, kAttributesAt, node.attributes);
    Le16::store(out, kCountAt, static_cast<uint16_t>(node.entries.size()));
    Le32::store(out, kLeftAt, node.left);
    Le32::store(out, kRightAt, node.right);
    size_t at = kNodeHeadSize;
    for (const Entry& entry : node.entries) {
        // A shorter key is padded with fill, and a longer one is cut at keyLength.
        std::fill_n(out.data() + at, keyLength, static_cast<uint8_t>(fill));
        std::copy_n(entry.key.data(), std::min(keyLength, entry.key.size()), out.data() + at);
        Be32::store(out, at + keyLength, entry.recNo);
        Be32::store(out, at + keyLength + 4, entry.child);
        at += keyLength + 8;
    }
    return true;
}

}  // namespace xbase::cdx
