// Reading a tree: descending by the interior entries (each holds its subtree's last key) and
// walking the leaf level through the sibling chain.
#include "cdx_tree.h"

#include "byte_order.h"
#include "xbase/xbase_codes.h"

namespace xbase::cdx {

AtOrAfter atOrAfterEntry(std::string wantKey, uint32_t wantRecNo) {
    return [wantKey = std::move(wantKey), wantRecNo](std::string_view key, uint32_t recNo) {
        int c = key.compare(wantKey);
        return c > 0 || (c == 0 && recNo >= wantRecNo);
    };
}

std::shared_ptr<const Node> Tree::load(uint32_t offset) {
    return file_.node(offset, keyLength_, fill_);
}

int Tree::root(uint32_t& out) {
    if (rootEpoch_ != file_.epoch()) {
        uint8_t bytes[4];
        if (int rc = file_.readBytes(header_ + kRootAt, bytes); rc != kSuccess) return rc;
        root_ = loadLe32(bytes, 0);
        rootEpoch_ = file_.epoch();
    }
    out = root_;
    return kSuccess;
}

int Tree::descend(const AtOrAfter& atOrAfter, std::vector<Step>& path) {
    path.clear();
    uint32_t offset = 0;
    if (int rc = root(offset); rc != kSuccess) return rc;
    for (int depth = 0; depth < 64; ++depth) {
        std::shared_ptr<const Node> node = load(offset);
        if (!node) return kErrNotIndexFile;
        const auto& entries = node->entries;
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
        if (entries.empty()) return kErrNotIndexFile;
        offset = entries[lo].child;
    }
    return kErrNotIndexFile;  // deeper than any real tree: a cycle
}

int Tree::find(const AtOrAfter& atOrAfter, Cursor& out) {
    if (int rc = settle(); rc != kSuccess) return rc;
    std::vector<Step> path;
    if (int rc = descend(atOrAfter, path); rc != kSuccess) return rc;
    out.leaf = path.back().node;
    out.leafOffset = path.back().offset;
    out.index = path.back().index;
    if (out.index < out.leaf->entries.size()) return kSuccess;
    out.index = out.leaf->entries.empty() ? 0 : out.leaf->entries.size() - 1;
    if (out.leaf->entries.empty()) {
        out.leaf = nullptr;
        return kEof;
    }
    return next(out);
}

int Tree::edge(bool toLast, Cursor& out) {
    uint32_t offset = 0;
    if (int rc = root(offset); rc != kSuccess) return rc;
    for (int depth = 0; depth < 64; ++depth) {
        std::shared_ptr<const Node> node = load(offset);
        if (!node) return kErrNotIndexFile;
        if (node->entries.empty()) {
            out.leaf = nullptr;
            return node->leaf() ? kEof : kErrNotIndexFile;
        }
        size_t index = toLast ? node->entries.size() - 1 : 0;
        if (node->leaf()) {
            out.leaf = node;
            out.leafOffset = offset;
            out.index = index;
            return kSuccess;
        }
        offset = node->entries[index].child;
    }
    return kErrNotIndexFile;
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
    for (uint32_t offset = cursor.leaf->right; offset != kNoPage;) {
        std::shared_ptr<const Node> node = load(offset);
        if (!node) return kErrNotIndexFile;
        if (!node->entries.empty()) {
            cursor.leaf = std::move(node);
            cursor.leafOffset = offset;
            cursor.index = 0;
            return kSuccess;
        }
        offset = node->right;
    }
    cursor.leaf = nullptr;
    return kEof;
}

int Tree::previous(Cursor& cursor) {
    if (!cursor.valid()) return kEof;
    if (cursor.index > 0) {
        --cursor.index;
        return kSuccess;
    }
    for (uint32_t offset = cursor.leaf->left; offset != kNoPage;) {
        std::shared_ptr<const Node> node = load(offset);
        if (!node) return kErrNotIndexFile;
        if (!node->entries.empty()) {
            cursor.index = node->entries.size() - 1;
            cursor.leaf = std::move(node);
            cursor.leafOffset = offset;
            return kSuccess;
        }
        offset = node->left;
    }
    cursor.leaf = nullptr;
    return kEof;
}

}  // namespace xbase::cdx
