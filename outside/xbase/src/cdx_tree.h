// One B+-tree of a CDX file (a tag or the directory): ordered navigation over its leaves and the
// changes that keep it balanced. Entries are ordered by (key bytes, record number).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cdx_file.h"
#include "cdx_pending.h"

namespace xbase::cdx {

// A position in the tree: an entry of a leaf, or past either end (leaf null).
struct Cursor {
    std::shared_ptr<const Node> leaf;
    uint32_t leafOffset = kNoPage;
    size_t index = 0;
    bool valid() const { return leaf != nullptr; }
    const Entry& entry() const { return leaf->entries[index]; }
};

// True for the entries at or after the place looked for; false for those before it.
using AtOrAfter = std::function<bool(std::string_view key, uint32_t recNo)>;

class Tree {
public:
    // unique: a key goes in only for its first record (held-back keys obey it when they land).
    Tree(CdxFile& file, uint32_t header, size_t keyLength, char fill, bool unique = false)
        : file_(file),
          header_(header),
          keyLength_(keyLength),
          fill_(fill),
          unique_(unique),
          pending_(keyLength, fill) {}

    uint32_t header() const { return header_; }
    size_t keyLength() const { return keyLength_; }
    char fill() const { return fill_; }

    // Navigation gives kSuccess, kEof (no such entry: the cursor is invalid) or an error; the
    // caller holds a read session. find, first and last land held-back keys first; a cursor
    // kept across a change is stale once the file's generation moved.
    int find(const AtOrAfter& atOrAfter, Cursor& out);
    int first(Cursor& out);
    int last(Cursor& out);
    int next(Cursor& cursor);
    int previous(Cursor& cursor);

    // Changes; the caller holds a write session. remove gives kEntry when the entry is missing;
    // insert into a unique tree leaves out a key that is there already.
    int insert(std::string_view key, uint32_t recNo);
    int remove(std::string_view key, uint32_t recNo);
    // Holds an entry back (keyLength bytes of key) to land with others in one sorted pass: only
    // where nobody else reads the file before this object flushes it.
    void insertLater(std::string_view key, uint32_t recNo);
    // Lands the held-back entries: an empty tree is built packed, leaf by leaf; otherwise each
    // goes in by insert, in order. Opens its own write session.
    int settle();

    int root(uint32_t& out);

private:
    struct Step {
        uint32_t offset;
        std::shared_ptr<const Node> node;
        size_t index;  // the entry followed (interior) or found (leaf)
    };
    int descend(const AtOrAfter& atOrAfter, std::vector<Step>& path);
    int edge(bool toLast, Cursor& out);
    // Moves the cursor to the nearest leaf on that side that has entries (kEof: none). Each leaf
    // on the way must link back to the one before it.
    int sibling(Cursor& cursor, bool toRight);
    // Reports a structure fault of the tree found at offset; gives its code.
    int fault(const std::string& what, uint32_t offset);
    // Writes node in place of path[level] (inserted: where an entry went in, for the split).
    int store(std::vector<Step>& path, size_t level, Node node, size_t inserted);
    int split(std::vector<Step>& path, size_t level, Node node, size_t inserted);
    // Before a split: evens out node (which overflows) with a neighbour under the same parent
    // that has room, so pages stay full and the tree shallow. moved: it did, nothing to split.
    int rebalance(std::vector<Step>& path, size_t level, const Node& node, bool& moved);
    int setRoot(uint32_t offset);
    int relink(uint32_t offset, bool leftLink, uint32_t to);
    int freePage(uint32_t offset);
    int updateParents(std::vector<Step>& path, size_t level, const Entry& last);
    int dropFromParent(std::vector<Step>& path, size_t level);
    // The root kept one child: the child becomes the root, one level less to read.
    int collapseRoot(uint32_t rootOffset, uint32_t child);
    // Writes the held-back entries as packed leaves and interior levels in place of the empty
    // root leaf at rootOffset.
    int build(uint32_t rootOffset, PendingEntries::Reader& entries);
    // The node at offset; a page that is none has been reported, its code given.
    int load(uint32_t offset, std::shared_ptr<const Node>& out);

    CdxFile& file_;
    uint32_t header_;
    size_t keyLength_;
    char fill_;
    bool unique_;
    PendingEntries pending_;
    uint32_t root_ = kNoPage;
    uint64_t rootEpoch_ = ~uint64_t{0};  // the file's epoch when root_ was read
};

// (key, recNo) at or after (wantKey, wantRecNo).
AtOrAfter atOrAfterEntry(std::string wantKey, uint32_t wantRecNo);

}  // namespace xbase::cdx
