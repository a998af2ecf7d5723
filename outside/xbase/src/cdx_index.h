// An opened CDX file with its tags: each tag's tree, expressions, key type and flags, and the
// keys a record gives it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cdx_tree.h"
#include "expr_node.h"
#include "table.h"

namespace xbase::cdx {

// What a tag is made of; the index layer's own description of it, whatever the caller's.
struct TagInfo {
    std::string name;  // at most 10 characters; upper case once in an index
    std::string expression;
    std::string filter;  // empty: none
    bool unique = false;
    bool descending = false;
};

class Tag {
public:
    Tag(TagInfo info, ExprNode key, std::optional<ExprNode> filter, Tree tree)
        : info_(std::move(info)),
          key_(std::move(key)),
          filter_(std::move(filter)),
          tree_(std::move(tree)) {}

    const TagInfo& info() const { return info_; }
    Tree& tree() { return tree_; }
    ExprType keyType() const { return key_.type; }
    // The record's key, or nothing when the filter leaves the record out.
    std::optional<std::string> keyFor(const RecordView& record) const;
    std::string keyOfRecord(const RecordView& record) const;
    // keyFor into a buffer the caller reuses: false when the filter leaves the record out.
    bool keyInto(const RecordView& record, std::string& key) const;

private:
    void keyText(const RecordView& record, std::string& key) const;

    TagInfo info_;
    ExprNode key_;
    std::optional<ExprNode> filter_;
    Tree tree_;
};

class CdxIndex {
public:
    static int open(const std::filesystem::path& path, Table& table, const FileSeam& seam,
                    bool exclusive, ErrorSink& sink, std::unique_ptr<CdxIndex>& out);
    // Writes a new index with these tags (names upper-cased) and fills them from the table's
    // records; its write marker stands until the tags are full.
    static int create(const std::filesystem::path& path, Table& table, std::vector<TagInfo> infos,
                      const FileSeam& seam, bool exclusive, ErrorSink& sink,
                      std::unique_ptr<CdxIndex>& out);

    CdxIndex(std::unique_ptr<CdxFile> file, Table& table) : file_(std::move(file)), table_(table) {}
    ~CdxIndex();
    CdxIndex(const CdxIndex&) = delete;
    CdxIndex& operator=(const CdxIndex&) = delete;

    CdxFile& file() { return *file_; }
    Table& table() { return table_; }
    std::vector<Tag>& tags() { return tags_; }  // in creation order

    // Keeps every tag in step with one record write (old empty: the record is new). In
    // exclusive use a new record's keys are held back until the tag is next read or changed
    // otherwise, or the index is flushed; in shared use changed keys keep the index
    // write-locked until recordWritten.
    int recordWriting(uint32_t recNo, std::span<const char> oldRecord,
                      std::span<const char> newRecord);
    // A record that was not stored leaves the index disagreeing with it: its marker stays.
    int recordWritten(bool stored);
    // Lands the held-back keys and writes the held-back pages.
    int flush();

private:
    int loadTags();
    int writeSkeleton(const std::vector<TagInfo>& infos);
    int addTag(const TagInfo& info, uint32_t header, size_t keyLength);
    int fillTags();

    std::unique_ptr<CdxFile> file_;
    Table& table_;
    std::vector<Tag> tags_;
    bool holdingWrite_ = false;  // recordWriting changed keys; recordWritten ends the write
    std::string newKey_;         // a new record's key on its way to the held-back ones
};

}  // namespace xbase::cdx
