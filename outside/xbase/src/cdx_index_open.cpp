// Opening a CDX file: the directory tree lists the tags (name -> header offset); each header
// gives the tag's root, key length, flags and expressions, which are parsed against the table.
#include <algorithm>
#include <array>
#include <cctype>

#include "byte_order.h"
#include "cdx_index.h"
#include "cdx_key.h"
#include "expr_eval.h"
#include "expr_parser.h"
#include "xbase/xbase_codes.h"

namespace xbase::cdx {
namespace {

// Takes an expression out of a tag header's pool. A start past the pool or a zero length gives
// empty text; the length is clipped at the pool's end and the text cut at its first NUL, so a
// stored length of 5 for NAME and its NUL yields NAME.
std::string poolText(const std::array<uint8_t, kHeaderSize>& header, size_t start, size_t length) {
    if (start >= kPoolSize || length == 0) return {};
    length = std::min(length, kPoolSize - start);
    std::string text(reinterpret_cast<const char*>(header.data() + kPoolAt + start), length);
    text.resize(std::min(text.size(), text.find('\0')));
    return text;
}

}  // namespace

std::optional<std::string> Tag::keyFor(const RecordView& record) const {
    std::string key;
    if (!keyInto(record, key)) return std::nullopt;
    return key;
}

// Unlike keyFor, the filter is not consulted: every record gets a key.
std::string Tag::keyOfRecord(const RecordView& record) const {
    std::string key;
    keyText(record, key);
    return key;
}

// When the filter leaves the record out, key is returned untouched.
bool Tag::keyInto(const RecordView& record, std::string& key) const {
    if (filter_ && !evaluateLogical(*filter_, record)) return false;
    keyText(record, key);
    return true;
}

// Character text is padded with blanks or cut to the tree's key length, a logical becomes one
// letter, and every other type goes through evaluateNumber and the 8-byte order-preserving
// encoding.
void Tag::keyText(const RecordView& record, std::string& key) const {
    switch (key_.type) {
        case ExprType::kCharacter:
            key.clear();
            appendText(key_, record, key);
            key.resize(tree_.keyLength(), ' ');
            break;
        case ExprType::kLogical:
            key.assign(1, evaluateLogical(key_, record) ? 'T' : 'F');
            break;
        default:
            key = encodeNumber(evaluateNumber(key_, record));
            break;
    }
}

// A missing file comes back as kErrFileFind without a report; other open failures are reported.
// The file opens read-only when the table is.
int CdxIndex::open(const std::filesystem::path& path, Table& table, const FileSeam& seam,
                   bool exclusive, ErrorSink& sink, std::unique_ptr<CdxIndex>& out) {
    OpenResult opened =
        seam.opener(path, table.readOnly() ? OpenMode::kReadOnly : OpenMode::kReadWrite,
                    exclusive ? ShareMode::kExclusive : ShareMode::kShared);
    if (!opened.file) {
        int code = openErrorCode(opened.error);
        return code == kErrFileFind ? code : sink.report(code, path.string());
    }
    long long size = opened.file->size();
    // The file must hold the directory header and at least one page, in whole pages: 1536 bytes
    // passes, while 2000 fails because 2000 % 512 is 464.
    if (size < static_cast<long long>(kHeaderSize + kPageSize) || size % kPageSize != 0) {
        return sink.report(kErrNotIndexFile, path.string(), "file length");
    }
    auto file = std::make_unique<CdxFile>(path, std::move(opened.file), exclusive, sink);
    file->setReadOnly(table.readOnly());
    file->setMarker(std::make_shared<WriteMarker>(path, seam));
    auto index = std::make_unique<CdxIndex>(std::move(file), table);
    if (int rc = index->loadTags(); rc != kSuccess) return rc;
    out = std::move(index);
    return kSuccess;
}

// Reads the directory header and walks the directory tree inside one read session, then reads each
// tag's header. endRead runs even after a failure, and the first failure code is returned.
int CdxIndex::loadTags() {
    CdxFile& file = *file_;
    if (int rc = file.beginRead(); rc != kSuccess) return rc;
    struct Listed {
        std::string name;
        uint32_t header;
    };
    std::vector<Listed> listed;
    std::array<uint8_t, kHeaderSize> header{};
    int rc = file.readBytes(0, header);
    if (rc == kSuccess && ((header[kOptionsAt] & kOptionDirectory) == 0 ||
                           Le16::load(header, kKeyLengthAt) != kDirectoryKeyLength)) {
        rc = file.report(kErrNotIndexFile, "tag directory header");
    }
    Tree directory(file, 0, kDirectoryKeyLength, ' ');
    Cursor cursor;
    if (rc == kSuccess) {
        rc = directory.first(cursor);
        // At most 1000 entries are taken, so the walk ends even if next never gives kEof.
        while (rc == kSuccess && listed.size() < 1000) {
            std::string name = cursor.entry().key;
            // Names are stored padded with blanks to 10 characters; an all-blank name trims to
            // empty, since npos + 1 is 0.
            name.erase(name.find_last_not_of(' ') + 1);
            listed.push_back({name, cursor.entry().recNo});
            rc = directory.next(cursor);
        }
        if (rc == kEof) rc = kSuccess;
    }
    // The directory lists tags by name. create allocates each tag header after the one before, so
    // sorting by offset puts tags_ in creation order.
    std::sort(listed.begin(), listed.end(),
              [](const Listed& a, const Listed& b) { return a.header < b.header; });
    for (const Listed& tag : listed) {
        if (rc != kSuccess) break;
        // A header must start on a page boundary and lie past the 1024-byte directory header at
        // offset 0.
        if (tag.header % kPageSize != 0 || tag.header < kHeaderSize) {
            rc = file.report(kErrNotIndexFile, "tag header offset of " + tag.name);
            break;
        }
        if ((rc = file.readBytes(tag.header, header)) != kSuccess) break;
        TagInfo info;
        info.name = tag.name;
        uint8_t options = header[kOptionsAt];
        info.unique = (options & kOptionUnique) != 0;
        info.descending = Le16::load(header, kDescendingAt) != 0;
        info.expression =
            poolText(header, Le16::load(header, kKeyStartAt), Le16::load(header, kKeyExprLengthAt));
        if ((options & kOptionFor) != 0) {
            info.filter =
                poolText(header, Le16::load(header, kForStartAt), Le16::load(header, kForLengthAt));
        }
        size_t keyLength = Le16::load(header, kKeyLengthAt);
        rc = addTag(info, tag.header, keyLength);
    }
    file.endRead();
    return rc;
}

// Parses the key and any filter against the table's fields, using the table file's stem as alias.
// It then checks the stored key length before adding the tag's tree.
int CdxIndex::addTag(const TagInfo& info, uint32_t header, size_t keyLength) {
    std::string alias = table_.dbfPath().stem().string();
    ExprParseResult key = parseExpression(info.expression, table_.fields(), alias);
    if (key.error != 0) return file_->report(key.error, info.name + ": " + info.expression);
    std::optional<ExprNode> filter;
    if (!info.filter.empty()) {
        ExprParseResult parsed = parseExpression(info.filter, table_.fields(), alias);
        if (parsed.error != 0) return file_->report(parsed.error, info.name + ": " + info.filter);
        if (parsed.root.type != ExprType::kLogical) {
            return file_->report(kErrTagExpression, info.name + ": " + info.filter);
        }
        filter = std::move(parsed.root);
    }
    // Non-character keys have fixed lengths, 1 for logicals and 8 for every other type, so a
    // numeric tag stored with length 10 is rejected.
    if (key.root.type != ExprType::kCharacter && keyLength != keyLengthOf(key.root.type, 0)) {
        return file_->report(kErrNotIndexFile, info.name + ": key length");
    }
    if (keyLength == 0 || keyLength > kMaxKeyLength) {
        return file_->report(kErrNotIndexFile, info.name + ": key length");
    }
    char fill = fillOf(key.root.type);
    tags_.emplace_back(info, std::move(key.root), std::move(filter),
                       Tree(*file_, header, keyLength, fill, info.unique));
    return kSuccess;
}

}  // namespace xbase::cdx
