// Held-back entries landing in one pass, in order: laid out as packed leaves and interior levels
// when the tree is empty (a new tag, a batch of appends to a new table), or inserted one by one
// into a tree that has entries.
#include "cdx_tree.h"
#include "xbase/xbase_codes.h"

namespace xbase::cdx {
namespace {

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
    pending_.add(key, recNo);
    file_.markChanged();
}

int Tree::settle() {
    if (pending_.empty()) return kSuccess;
    // Taken out first: the inserts below settle too.
    PendingEntries::Reader entries = pending_.take(unique_);
    if (int rc = file_.beginWrite(); rc != kSuccess) return rc;
    uint32_t rootOffset = 0;
    int rc = root(rootOffset);
    std::shared_ptr<const Node> rootNode;
    if (rc == kSuccess) rc = load(rootOffset, rootNode);
    if (rc == kSuccess && rootNode->leaf() && rootNode->entries.empty()) {
        rc = build(rootOffset, entries);
    } else {
        std::string_view key;
        uint32_t recNo = 0;
        while (rc == kSuccess && entries.next(key, recNo)) rc = insert(key, recNo);
    }
    int ended = file_.endWrite();
    return rc != kSuccess ? rc : ended;
}

int Tree::build(uint32_t rootOffset, PendingEntries::Reader& entries) {
    std::string_view key;
    uint32_t recNo = 0;
    if (!entries.next(key, recNo)) return kSuccess;
    // Leaves straight from the sorted entries, each as full as fits. The keys of a leaf are
    // gathered in place: the room counter refers to the last key counted.
    std::string keys;
    keys.reserve((kPageSize + 1) * keyLength_);  // more entries than a page holds
    std::vector<uint32_t> recNos;
    std::vector<Entry> children;
    Node head;
    head.attributes = kNodeLeaf;
    uint32_t offset = rootOffset;
    auto writeLeaf = [&](bool more) {
        head.right = kNoPage;
        if (more) {
            head.right = file_.allocate(1);
            if (head.right == 0) return kErrWriting;
        } else if (children.empty()) {
            head.attributes |= kNodeRoot;  // a single leaf stays the root in its page
        }
        Page page;
        if (!encodeLeafRun(keys, recNos, head, keyLength_, fill_, page)) {
            return file_.report(kErrUnexpectedResult, "node overflow");
        }
        children.push_back(
            Entry{std::string(keys.substr(keys.size() - keyLength_)), recNos.back(), offset});
        if (int rc = file_.writePage(offset, page); rc != kSuccess) return rc;
        head.left = offset;
        offset = head.right;
        keys.clear();
        recNos.clear();
        return kSuccess;
    };
    LeafSpace space(keyLength_, fill_);
    do {
        keys.append(key);
        if (!space.add(std::string_view(keys).substr(keys.size() - keyLength_), recNo)) {
            keys.resize(keys.size() - keyLength_);
            if (int rc = writeLeaf(true); rc != kSuccess) return rc;
            keys.append(key);
            space.clear();
            space.add(keys, recNo);
        }
        recNos.push_back(recNo);
    } while (entries.next(key, recNo));
    if (int rc = writeLeaf(false); rc != kSuccess) return rc;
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
