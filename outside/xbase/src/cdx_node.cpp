// Node head and interior node coding; leaves are in cdx_leaf.cpp.
#include "cdx_node.h"

#include <algorithm>

namespace xbase::cdx {

size_t interiorCapacity(size_t keyLength) { return kInteriorRoom / (keyLength + 8); }

bool decodeNode(const Page& page, size_t keyLength, char fill, Node& out, const char*& why) {
    const uint8_t* p = page.data();
    out.attributes = getLe16(p + kAttributesAt);
    out.left = getLe32(p + kLeftAt);
    out.right = getLe32(p + kRightAt);
    out.entries.clear();
    if (out.attributes > (kNodeRoot | kNodeLeaf)) {
        why = "node attributes";
        return false;
    }
    if (out.leaf()) return decodeLeaf(page, keyLength, fill, out, why);
    size_t count = getLe16(p + kCountAt);
    if (count > interiorCapacity(keyLength)) {
        why = "interior key count";
        return false;
    }
    out.entries.resize(count);
    const uint8_t* at = p + kNodeHeadSize;
    for (Entry& entry : out.entries) {
        entry.key.assign(reinterpret_cast<const char*>(at), keyLength);
        entry.recNo = getBe32(at + keyLength);
        entry.child = getBe32(at + keyLength + 4);
        at += keyLength + 8;
    }
    return true;
}

bool encodeNode(const Node& node, size_t keyLength, char fill, Page& out) {
    if (node.leaf()) return encodeLeaf(node, keyLength, fill, out);
    if (node.entries.size() > interiorCapacity(keyLength)) return false;
    out.fill(0);
    uint8_t* p = out.data();
    putLe16(p + kAttributesAt, node.attributes);
    putLe16(p + kCountAt, static_cast<uint16_t>(node.entries.size()));
    putLe32(p + kLeftAt, node.left);
    putLe32(p + kRightAt, node.right);
    uint8_t* at = p + kNodeHeadSize;
    for (const Entry& entry : node.entries) {
        std::fill_n(at, keyLength, static_cast<uint8_t>(fill));
        std::copy_n(entry.key.data(), std::min(keyLength, entry.key.size()), at);
        putBe32(at + keyLength, entry.recNo);
        putBe32(at + keyLength + 4, entry.child);
        at += keyLength + 8;
    }
    return true;
}

}  // namespace xbase::cdx
