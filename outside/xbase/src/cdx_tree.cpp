// Reading a tree: descending by the interior entries (each holds its subtree's last key) and
// walking the leaf level through the sibling chain.
#include "cdx_tree.h"

#include "byte_order.h"
#include "xbase/xbase_codes.h"

namespace xbase::cdx {

// Compares key bytes through string_view, breaking ties by record number. Example: wanting ("B",
// 5) gives ("B", 5) true, ("B", 4) false and ("C", 1) true.
AtOrAfter atOrAfterEntry(std::string wantKey, uint32_t wantRecNo) {
    return [wantKey = std::move(wantKey), wantRecNo](std::string_view key, uint32_t recNo) {
        int c = key.compare(wantKey);
        return c > 0 || (c == 0 && recNo >= wantRecNo);
    };
}

// Deeper than any tree of this engine's page and key sizes: a path this long has a cycle.
constexpr int kMaxDepth = 64;

int Tree::fault(const std::string& what, uint32_t offset) {
    return file_.report(kErrNotIndexFile, what + " at " + std::to_string(offset));
}

int Tree::load(uint32_t offset, std::shared_ptr<const Node>& out) {
    return file_.node(offset, keyLength_, fill_, out);
}

// The root offset is cached per file epoch and reread from the header when the epoch moves. The
// all-ones initial epoch forces the first read.
int Tree::root(uint32_t& out) {
    if (rootEpoch_ != file_.epoch()) {
        uint8_t bytes[4];
        if (int rc = file_.readBytes(header_ + kRootAt, bytes); rc != kSuccess) return rc;
        root_ = Le32::load(bytes, 0);
        rootEpoch_ = file_.epoch();
    }
    out = root_;
    return kSuccess;
}

int Tree::descend(const AtOrAfter& atOrAfter, std::vector<Step>& path) {
    path.clear();
    uint32_t offset = 0;
    if (int rc = root(offset); rc != kSuccess) return rc;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        std::shared_ptr<const Node> node;
        if (int rc = load(offset, node); rc != kSuccess) return rc;
        const auto& entries = node->entries;
        // Binary search for the first entry where atOrAfter holds. This works because the
        // predicate is false then true over sorted entries. Example: last keys A, C, E and a
        // wanted C give lo = 1.
        size_t lo = 0;
        size_t hi = entries.size();
        while (lo < hi) {
            size_t mid = (lo + hi) / 2;
            if (atOrAfter(entries[mid].key, entries[mid].recNo)) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        bool leaf = node->leaf();
        // Past the last key of an interior node: the place is in its last subtree's end.
        if (!leaf && lo == entries.size() && lo > 0) lo = entries.size() - 1;
        path.push_back({offset, node, lo});
        if (leaf) return kSuccess;
        // An empty interior node has no child to follow.
        if (entries.empty()) return fault("empty interior node", offset);
        offset = entries[lo].child;
    }
    // Reaching kMaxDepth without a leaf is reported as a cycle.
    return fault("cycle of child pointers", offset);
}

int Tree::find(const AtOrAfter& atOrAfter, Cursor& out) {
    if (int rc = settle(); rc != kSuccess) return rc;
    std::vector<Step> path;
    if (int rc = descend(atOrAfter, path); rc != kSuccess) return rc;
    out.leaf = path.back().node;
    out.leafOffset = path.back().offset;
    out.index = path.back().index;
    // An index equal to the entry count means past the leaf's last entry.
    if (out.index < out.leaf->entries.size()) return kSuccess;
    return sibling(out, true);  // past the leaf's last entry: the place starts the next leaf
}

int Tree::edge(bool toLast, Cursor& out) {
    uint32_t offset = 0;
    if (int rc = root(offset); rc != kSuccess) return rc;
    for (int depth = 0; depth < kMaxDepth; ++depth) {
        std::shared_ptr<const Node> node;
        if (int rc = load(offset, node); rc != kSuccess) {
            out.leaf = nullptr;
            return rc;
        }
        if (node->leaf()) {
            out.leaf = node;
            out.leafOffset = offset;
            // An empty edge leaf walks inward: first moves right, last moves left.
            if (node->entries.empty()) return sibling(out, !toLast);
            out.index = toLast ? node->entries.size() - 1 : 0;
            return kSuccess;
        }
        if (node->entries.empty()) {
            out.leaf = nullptr;
            return fault("empty interior node", offset);
        }
        // Follows the leftmost or rightmost child toward the wanted edge.
        offset = node->entries[toLast ? node->entries.size() - 1 : 0].child;
    }
    out.leaf = nullptr;
    return fault("cycle of child pointers", offset);
}

int Tree::first(Cursor& out) {
    int rc = settle();
    return rc != kSuccess ? rc : edge(false, out);
}
int Tree::last(Cursor& out) {
    int rc = settle();
    return rc != kSuccess ? rc : edge(true, out);
}

int Tree::next(Cursor& cursor) {
    if (!cursor.valid()) return kEof;
    if (cursor.index + 1 < cursor.leaf->entries.size()) {
        ++cursor.index;
        return kSuccess;
    }
    return sibling(cursor, true);
}

int Tree::previous(Cursor& cursor) {
    if (!cursor.valid()) return kEof;
    if (cursor.index > 0) {
        --cursor.index;
        return kSuccess;
    }
    return sibling(cursor, false);
}

int Tree::sibling(Cursor& cursor, bool toRight) {
    uint32_t from = cursor.leafOffset;
    // Follows links until a leaf with entries is found; kNoPage ends the walk.
    for (uint32_t offset = toRight ? cursor.leaf->right : cursor.leaf->left; offset != kNoPage;) {
        std::shared_ptr<const Node> node;
        if (int rc = load(offset, node); rc != kSuccess) {
            cursor.leaf = nullptr;
            return rc;
        }
        // A link that does not lead back is a cycle or a pointer into another level or tree.
        if (!node->leaf() || (toRight ? node->left : node->right) != from) {
            cursor.leaf = nullptr;
            return fault("leaf sibling links", offset);
        }
        if (!node->entries.empty()) {
            cursor.index = toRight ? 0 : node->entries.size() - 1;
            cursor.leaf = std::move(node);
            cursor.leafOffset = offset;
            return kSuccess;
        }
        // from tracks the leaf just left, for the back-link check on the next one.
        from = offset;
        offset = toRight ? node->right : node->left;
    }
    // No leaf with entries on that side leaves the cursor invalid and returns kEof.
    cursor.leaf = nullptr;
    return kEof;
}

}  // namespace xbase::cdx
