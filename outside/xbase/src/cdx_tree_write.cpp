// Changing a tree: an entry goes into or out of its leaf; a leaf or interior node that no longer
// fits splits in two (a new right sibling), an emptied node leaves its parent, and a changed last
// entry is carried up to the root.
#include <algorithm>

#include "byte_order.h"
#include "cdx_tree.h"
#include "xbase/xbase_codes.h"

namespace xbase::cdx {
namespace {

// Two entries match only when both record number and key are equal. The child offset is not
// compared, so a parent entry that names the same last entry counts as unchanged.
bool sameEntry(const Entry& a, const Entry& b) { return a.recNo == b.recNo && a.key == b.key; }

}  // namespace

// Pending entries are settled first so this insert sees them in the tree. settle takes them out
// before inserting them one by one, so its own calls back here find nothing pending. With a unique
// tag, an existing entry with the same key makes the call succeed without adding anything.
int Tree::insert(std::string_view key, uint32_t recNo) {
    if (int rc = settle(); rc != kSuccess) return rc;
    if (unique_) {
        Cursor cursor;
        // Searching from record number 0 lands on the first entry with this key, whatever its
        // record, or on the next key when there is none. kEof means no entry lies at or after it.
        int rc = find(atOrAfterEntry(std::string(key), 0), cursor);
        if (rc == kSuccess && cursor.entry().key == key) return kSuccess;
        if (rc != kSuccess && rc != kEof) return rc;
    }
    std::vector<Step> path;
    if (int rc = descend(atOrAfterEntry(std::string(key), recNo), path); rc != kSuccess) return rc;
    Node leaf = *path.back().node;
    // The descent index may point past the last entry when the new entry sorts after all of them.
    // Clamping turns that case into an append at the leaf's end.
    size_t at = std::min(path.back().index, leaf.entries.size());
    leaf.entries.insert(leaf.entries.begin() + static_cast<long>(at),
                        Entry{std::string(key), recNo, 0});
    return store(path, path.size() - 1, std::move(leaf), at);
}

// Only the exact pair of key and record number is removed. If the descent does not land on that
// pair, kEntry comes back and nothing is written.
int Tree::remove(std::string_view key, uint32_t recNo) {
    if (int rc = settle(); rc != kSuccess) return rc;
    std::vector<Step> path;
    if (int rc = descend(atOrAfterEntry(std::string(key), recNo), path); rc != kSuccess) return rc;
    Node leaf = *path.back().node;
    size_t at = path.back().index;
    if (at >= leaf.entries.size() || leaf.entries[at].recNo != recNo ||
        leaf.entries[at].key != key) {
        return kEntry;
    }
    leaf.entries.erase(leaf.entries.begin() + static_cast<long>(at));
    // An emptied leaf below the root leaves the tree, while an emptied root leaf is written back
    // empty and stays the root.
    if (leaf.entries.empty() && path.size() > 1) return dropFromParent(path, path.size() - 1);
    return store(path, path.size() - 1, std::move(leaf), leaf.entries.size());
}

// A node that no longer encodes into a page is split instead of written. When the written node's
// last entry differs from its old one, the parent's entry is brought up to date; the root and
// empty nodes skip this. inserted is the index of the changed entry, which split uses to spot
// appends.
int Tree::store(std::vector<Step>& path, size_t level, Node node, size_t inserted) {
    Page page;
    if (!encodeNode(node, keyLength_, fill_, page))
        return split(path, level, std::move(node), inserted);
    const Step& step = path[level];
    const auto& old = step.node->entries;
    bool lastMoved = level > 0 && !node.entries.empty() &&
                     (old.empty() || !sameEntry(old.back(), node.entries.back()));
    Entry last = lastMoved ? lastOf(node, step.offset) : Entry{};
    if (int rc = file_.writeEncoded(step.offset, std::move(node), page); rc != kSuccess) return rc;
    return lastMoved ? updateParents(path, level - 1, last) : kSuccess;
}

// Replaces the entry at the path's index with the child's new last entry. It climbs only while
// that entry is the parent's own last, because only then does the parent's last change too, and it
// stops as soon as an entry already matches.
int Tree::updateParents(std::vector<Step>& path, size_t level, const Entry& last) {
    Node parent = *path[level].node;
    size_t i = path[level].index;
    if (i >= parent.entries.size()) return fault("interior entry missing", path[level].offset);
    if (sameEntry(parent.entries[i], last)) return kSuccess;
    parent.entries[i].key = last.key;
    parent.entries[i].recNo = last.recNo;
    if (int rc = file_.writeNode(path[level].offset, parent, keyLength_, fill_); rc != kSuccess) {
        return rc;
    }
    if (level == 0 || i + 1 != parent.entries.size()) return kSuccess;
    return updateParents(path, level - 1, last);
}

// An ordinary overflow first tries to shift entries into a sibling. Otherwise the first part stays
// and the rest moves to a new page linked in as the right sibling. The parent then gets both last
// entries, and storing the parent may split it in turn.
int Tree::split(std::vector<Step>& path, size_t level, Node node, size_t inserted) {
    const uint32_t offset = path[level].offset;
    const size_t n = node.entries.size();
    if (n < 2) return file_.report(kErrUnexpectedResult, "key does not fit a page");
    // Keys appended at the end of the tree leave full nodes behind them.
    bool appending = inserted + 1 == n && node.right == kNoPage;
    if (!appending) {
        bool moved = false;
        if (int rc = rebalance(path, level, node, moved); rc != kSuccess || moved) return rc;
    }
    size_t keep = appending ? n - 1 : n / 2;
    Node right;
    // Both halves keep only the leaf bit, so a split root loses its root bit and a new root is
    // made above it.
    right.attributes = node.attributes & kNodeLeaf;
    right.entries.assign(node.entries.begin() + static_cast<long>(keep), node.entries.end());
    node.entries.resize(keep);
    node.attributes &= kNodeLeaf;
    uint32_t rightOffset = file_.allocate(1);
    if (rightOffset == 0) return kErrWriting;
    right.left = offset;
    right.right = node.right;
    node.right = rightOffset;
    // The new page is written before the old one points at it, and the old right neighbour's left
    // link is redirected afterwards.
    if (int rc = file_.writeNode(rightOffset, right, keyLength_, fill_); rc != kSuccess) return rc;
    if (int rc = file_.writeNode(offset, node, keyLength_, fill_); rc != kSuccess) return rc;
    if (right.right != kNoPage) {
        if (int rc = relink(right.right, true, rightOffset); rc != kSuccess) return rc;
    }
    if (level == 0) {
        Node root;
        root.attributes = kNodeRoot;
        root.entries = {lastOf(node, offset), lastOf(right, rightOffset)};
        uint32_t rootOffset = file_.allocate(1);
        if (rootOffset == 0) return kErrWriting;
        if (int rc = file_.writeNode(rootOffset, root, keyLength_, fill_); rc != kSuccess)
            return rc;
        return setRoot(rootOffset);
    }
    Node parent = *path[level - 1].node;
    size_t i = path[level - 1].index;
    parent.entries[i] = lastOf(node, offset);
    parent.entries.insert(parent.entries.begin() + static_cast<long>(i) + 1,
                          lastOf(right, rightOffset));
    return store(path, level - 1, std::move(parent), i + 1);
}

// Tries the left sibling, then the right one, both under the same parent, and uses a sibling only
// when it has at least two fewer entries. moved set to true means both nodes and the parent are
// already stored, so split must stop.
int Tree::rebalance(std::vector<Step>& path, size_t level, const Node& node, bool& moved) {
    moved = false;
    if (level == 0) return kSuccess;
    const Step& up = path[level - 1];
    const size_t i = up.index;
    const auto& siblings = up.node->entries;
    const size_t n = node.entries.size();
    for (bool toLeft : {true, false}) {
        if (toLeft ? i == 0 : i + 1 >= siblings.size()) continue;
        const size_t j = toLeft ? i - 1 : i + 1;
        std::shared_ptr<const Node> neighbour;
        if (int rc = load(siblings[j].child, neighbour); rc != kSuccess) return rc;
        const size_t m = neighbour->entries.size();
        if (m + 2 > n) continue;
        // Half the difference in entries; fewer when the keys take more room over there.
        for (size_t k = (n - m) / 2; k > 0; k /= 2) {
            Node from = node;
            Node to = *neighbour;
            auto first = toLeft ? from.entries.begin() : from.entries.end() - static_cast<long>(k);
            to.entries.insert(toLeft ? to.entries.end() : to.entries.begin(), first,
                              first + static_cast<long>(k));
            from.entries.erase(first, first + static_cast<long>(k));
            Page fromPage;
            Page toPage;
            if (!encodeNode(from, keyLength_, fill_, fromPage) ||
                !encodeNode(to, keyLength_, fill_, toPage)) {
                continue;
            }
            Node parent = *up.node;
            parent.entries[i] = lastOf(from, path[level].offset);
            parent.entries[j] = lastOf(to, siblings[j].child);
            if (int rc = file_.writeEncoded(siblings[j].child, std::move(to), toPage);
                rc != kSuccess) {
                return rc;
            }
            if (int rc = file_.writeEncoded(path[level].offset, std::move(from), fromPage);
                rc != kSuccess) {
                return rc;
            }
            moved = true;
            return store(path, level - 1, std::move(parent), i);
        }
    }
    return kSuccess;
}

// Unlinks the empty node from its neighbours, frees its page and removes its entry from the
// parent. A parent left empty is dropped the same way, except the root, which becomes an empty
// leaf. A root left with one child is replaced by that child.
int Tree::dropFromParent(std::vector<Step>& path, size_t level) {
    const Step& step = path[level];
    if (step.node->left != kNoPage) {
        if (int rc = relink(step.node->left, false, step.node->right); rc != kSuccess) return rc;
    }
    if (step.node->right != kNoPage) {
        if (int rc = relink(step.node->right, true, step.node->left); rc != kSuccess) return rc;
    }
    if (int rc = freePage(step.offset); rc != kSuccess) return rc;
    Node parent = *path[level - 1].node;
    parent.entries.erase(parent.entries.begin() + static_cast<long>(path[level - 1].index));
    if (parent.entries.empty()) {
        if (level - 1 > 0) return dropFromParent(path, level - 1);
        parent.attributes = kNodeRoot | kNodeLeaf;  // the tree is empty again
        return file_.writeNode(path[0].offset, parent, keyLength_, fill_);
    }
    if (level == 1 && parent.entries.size() == 1) {
        return collapseRoot(path[0].offset, parent.entries[0].child);
    }
    return store(path, level - 1, std::move(parent), parent.entries.size());
}

// Makes child the root and frees the old root page. It repeats while the new root is an interior
// node with one entry, so no chain of single-entry roots remains.
int Tree::collapseRoot(uint32_t rootOffset, uint32_t child) {
    for (;;) {
        std::shared_ptr<const Node> current;
        if (int rc = load(child, current); rc != kSuccess) return rc;
        Node node = *current;
        node.attributes |= kNodeRoot;
        if (int rc = file_.writeNode(child, node, keyLength_, fill_); rc != kSuccess) return rc;
        if (int rc = setRoot(child); rc != kSuccess) return rc;
        if (int rc = freePage(rootOffset); rc != kSuccess) return rc;
        if (node.leaf() || node.entries.size() != 1) return kSuccess;
        rootOffset = child;
        child = node.entries[0].child;
    }
}

int Tree::relink(uint32_t offset, bool leftLink, uint32_t to) {
    std::shared_ptr<const Node> current;
    if (int rc = load(offset, current); rc != kSuccess) return rc;
    Node node = *current;
    (leftLink ? node.left : node.right) = to;
    return file_.writeNode(offset, node, keyLength_, fill_);
}

// The header's root field takes the offset as four little-endian bytes, and root_ and rootEpoch_
// are set to match it.
int Tree::setRoot(uint32_t offset) {
    uint8_t bytes[4];
    Le32::store(bytes, 0, offset);
    if (int rc = file_.writeBytes(header_ + kRootAt, bytes); rc != kSuccess) return rc;
    root_ = offset;
    rootEpoch_ = file_.epoch();
    return kSuccess;
}

// A freed page joins the tree's free list; this engine never reuses it, others may.
int Tree::freePage(uint32_t offset) {
    // The freed page's first four bytes get the old free-list head and the rest are zeros, so the
    // list runs from page to page. The header then points at this page.
    uint8_t head[4];
    if (int rc = file_.readBytes(header_ + kFreeListAt, head); rc != kSuccess) return rc;
    Page page{};
    std::copy_n(head, 4, page.data());
    if (int rc = file_.writeBytes(offset, page); rc != kSuccess) return rc;
    file_.forget(offset);
    Le32::store(head, 0, offset);
    return file_.writeBytes(header_ + kFreeListAt, head);
}

}  // namespace xbase::cdx
