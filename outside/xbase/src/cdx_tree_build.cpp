// Held-back entries landing in one pass: sorted once, then laid out as packed leaves and interior
// levels when the tree is empty (a new tag, a batch of appends to a new table), or inserted one by
// one, in order, into a tree that has entries.
#include <algorithm>

#include "cdx_tree.h"
#include "xbase/xbase_codes.h"

namespace xbase::cdx {
namespace {

// An entry to sort: its first eight key bytes as a number settle most comparisons without
// reaching into the keys.
struct SortItem {
    uint64_t prefix;
    uint32_t index;
    uint32_t recNo;
};

uint64_t prefixOf(std::string_view key) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v = v << 8 | (i < key.size() ? static_cast<uint8_t>(key[i]) : 0);
    return v;
}

// Lays out one interior level left to right: each node as full as the caller says fits, linked
// to its neighbours, its last entry kept for the level above.
class LevelWriter {
public:
    LevelWriter(CdxFile& file, size_t keyLength, char fill, uint32_t first)
        : file_(file), keyLength_(keyLength), fill_(fill), offset_(first) {}

    // fits: the entry still goes into the current node.
    int add(Entry entry, bool fits) {
        if (!fits && !node_.entries.empty()) {
            uint32_t next = file_.allocate(1);
            if (next == 0) return kErrWriting;
            node_.right = next;
            if (int rc = write(); rc != kSuccess) return rc;
            node_.entries.clear();
            node_.left = offset_;
            offset_ = next;
        }
        node_.entries.push_back(std::move(entry));
        return kSuccess;
    }

    // Writes the last node (the root when it is the only one); parents gets the level above.
    int finish(std::vector<Entry>& parents) {
        node_.right = kNoPage;
        if (parents_.empty()) node_.attributes |= kNodeRoot;
        int rc = write();
        parents = std::move(parents_);
        return rc;
    }

private:
    int write() {
        parents_.push_back(lastOf(node_, offset_));
        Page page;
        if (!encodeNode(node_, keyLength_, fill_, page)) {
            return file_.report(kErrUnexpectedResult, "node overflow");
        }
        return file_.writePage(offset_, page);
    }

    CdxFile& file_;
    size_t keyLength_;
    char fill_;
    uint32_t offset_;
    Node node_;
    std::vector<Entry> parents_;
};

}  // namespace

void Tree::insertLater(std::string_view key, uint32_t recNo) {
    size_t at = pendingKeys_.size();
    pendingKeys_.append(key.substr(0, keyLength_));
    pendingKeys_.resize(at + keyLength_, fill_);
    pendingRecNos_.push_back(recNo);
    file_.markChanged();
}

int Tree::settle() {
    if (pendingRecNos_.empty()) return kSuccess;
    // Taken out first: the inserts below settle too.
    std::string keys = std::move(pendingKeys_);
    std::vector<uint32_t> recNos = std::move(pendingRecNos_);
    pendingKeys_.clear();
    pendingRecNos_.clear();
    auto keyAt = [&](size_t i) {
        return std::string_view(keys).substr(i * keyLength_, keyLength_);
    };
    // Keys of ascending fields arrive in order and land as they are.
    bool ordered = true;
    for (size_t i = 1; i < recNos.size() && ordered; ++i) {
        int c = keyAt(i - 1).compare(keyAt(i));
        ordered = c < 0 || (c == 0 && !unique_ && recNos[i - 1] < recNos[i]);
    }
    if (!ordered) sortEntries(keys, recNos);
    if (int rc = file_.beginWrite(); rc != kSuccess) return rc;
    uint32_t rootOffset = 0;
    int rc = root(rootOffset);
    std::shared_ptr<const Node> rootNode = rc == kSuccess ? load(rootOffset) : nullptr;
    if (rc == kSuccess && !rootNode) rc = kErrNotIndexFile;
    if (rc == kSuccess && rootNode->leaf() && rootNode->entries.empty()) {
        rc = build(rootOffset, keys, recNos);
    } else {
        for (size_t i = 0; i < recNos.size() && rc == kSuccess; ++i) {
            rc = insert(keyAt(i), recNos[i]);
        }
    }
    int ended = file_.endWrite();
    return rc != kSuccess ? rc : ended;
}

void Tree::sortEntries(std::string& keys, std::vector<uint32_t>& recNos) const {
    auto keyAt = [&](uint32_t i) {
        return std::string_view(keys).substr(size_t{i} * keyLength_, keyLength_);
    };
    std::vector<SortItem> items(recNos.size());
    for (uint32_t i = 0; i < items.size(); ++i) items[i] = {prefixOf(keyAt(i)), i, recNos[i]};
    std::sort(items.begin(), items.end(), [&](const SortItem& a, const SortItem& b) {
        if (a.prefix != b.prefix) return a.prefix < b.prefix;
        if (keyLength_ > 8) {
            int c = keyAt(a.index).substr(8).compare(keyAt(b.index).substr(8));
            if (c != 0) return c < 0;
        }
        return a.recNo < b.recNo;
    });
    if (unique_) {
        auto sameKey = [&](const SortItem& a, const SortItem& b) {
            return keyAt(a.index) == keyAt(b.index);
        };
        items.erase(std::unique(items.begin(), items.end(), sameKey), items.end());
    }
    std::string sorted;
    sorted.reserve(items.size() * keyLength_);
    recNos.clear();
    for (const SortItem& item : items) {
        sorted.append(keyAt(item.index));
        recNos.push_back(item.recNo);
    }
    keys = std::move(sorted);
}

int Tree::build(uint32_t rootOffset, std::string_view keys, const std::vector<uint32_t>& recNos) {
    // Leaves straight from the sorted keys, each as full as fits.
    std::vector<Entry> children;
    Node head;
    head.attributes = kNodeLeaf;
    uint32_t offset = rootOffset;
    auto writeLeaf = [&](size_t first, size_t end) {
        head.right = kNoPage;
        if (end < recNos.size()) {
            head.right = file_.allocate(1);
            if (head.right == 0) return kErrWriting;
        } else if (children.empty()) {
            head.attributes |= kNodeRoot;  // a single leaf stays the root in its page
        }
        Page page;
        if (!encodeLeafRun(keys.substr(first * keyLength_, (end - first) * keyLength_),
                           std::span(recNos).subspan(first, end - first), head, keyLength_, fill_,
                           page)) {
            return file_.report(kErrUnexpectedResult, "node overflow");
        }
        children.push_back(
            Entry{std::string(keys.substr((end - 1) * keyLength_, keyLength_)), recNos[end - 1],
                  offset});
        if (int rc = file_.writePage(offset, page); rc != kSuccess) return rc;
        head.left = offset;
        offset = head.right;
        return kSuccess;
    };
    LeafSpace space(keyLength_, fill_);
    size_t first = 0;
    for (size_t i = 0; i < recNos.size(); ++i) {
        std::string_view key = keys.substr(i * keyLength_, keyLength_);
        if (space.add(key, recNos[i])) continue;
        if (int rc = writeLeaf(first, i); rc != kSuccess) return rc;
        space.clear();
        space.add(key, recNos[i]);
        first = i;
    }
    if (int rc = writeLeaf(first, recNos.size()); rc != kSuccess) return rc;
    // Interior levels until one node is left.
    const size_t capacity = interiorCapacity(keyLength_);
    while (children.size() > 1) {
        uint32_t level = file_.allocate(1);
        if (level == 0) return kErrWriting;
        LevelWriter writer(file_, keyLength_, fill_, level);
        for (size_t i = 0; i < children.size(); ++i) {
            if (int rc = writer.add(std::move(children[i]), i % capacity != 0); rc != kSuccess) {
                return rc;
            }
        }
        if (int rc = writer.finish(children); rc != kSuccess) return rc;
        if (children.size() == 1) return setRoot(level);
    }
    return kSuccess;
}

}  // namespace xbase::cdx
