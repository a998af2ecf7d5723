// One B+-tree of a CDX file (a tag or the directory): ordered navigation over its leaves and the
// changes that keep it balanced. Entries are ordered by (key bytes, record number).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "cdx_file.h"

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
    Tree(CdxFile& file, uint32_t header, size_t keyLength, char fill)
        : file_(file), header_(header), keyLength_(keyLength), fill_(fill) {}

    uint32_t header() const { return header_; }
    size_t keyLength() const { return keyLength_; }
    char fill() const { return fill_; }

    // Navigation gives kSuccess, kEof (no such entry: the cursor is invalid) or an error; the
    // caller holds a read session.
    int find(const AtOrAfter& atOrAfter, Cursor& out);
    int first(Cursor& out);
    int last(Cursor& out);
    int next(Cursor& cursor);
    int previous(Cursor& cursor);

    // Changes; the caller holds a write session. remove gives kEntry when the entry is missing.
    int insert(std::string_view key, uint32_t recNo);
    int remove(std::string_view key, uint32_t recNo);

    int root(uint32_t& out);

private:
    struct Step {
        uint32_t offset;
        std::shared_ptr<const Node> node;
        size_t index;  // the entry followed (interior) or found (leaf)
    };
    int descend(const AtOrAfter& atOrAfter, std::vector<Step>& path);
    int edge(bool toLast, Cursor& out);
    // Writes node in place of path[level] (inserted: where an entry went in, for the split).
    int store(std::vector<Step>& path, size_t level, Node node, size_t inserted);
    int split(std::vector<Step>& path, size_t level, Node node, size_t inserted);
    int setRoot(uint32_t offset);
    int relink(uint32_t offset, bool leftLink, uint32_t to);
    int freePage(uint32_t offset);
    int updateParents(std::vector<Step>& path, size_t level, const Entry& last);
    int dropFromParent(std::vector<Step>& path, size_t level);
    std::shared_ptr<const Node> load(uint32_t offset);

    CdxFile& file_;
    uint32_t header_;
    size_t keyLength_;
    char fill_;
    uint32_t root_ = kNoPage;
    uint64_t rootEpoch_ = ~uint64_t{0};  // the file's epoch when root_ was read
};

// (key, recNo) at or after (wantKey, wantRecNo).
AtOrAfter atOrAfterEntry(std::string wantKey, uint32_t wantRecNo);

}  // namespace xbase::cdx
