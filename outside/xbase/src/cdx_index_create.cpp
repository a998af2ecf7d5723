// Writing a new CDX file: the directory header and its root leaf, then per tag a header with
// its expressions and an empty root leaf, filled from the table's records.
#include <array>
#include <cctype>
#include <set>

#include "byte_order.h"
#include "cdx_index.h"
#include "cdx_key.h"
#include "expr_eval.h"
#include "expr_parser.h"
#include "xbase/xbase_codes.h"

namespace xbase::cdx {
namespace {

std::array<uint8_t, kHeaderSize> headerBytes(uint32_t root, size_t keyLength, uint8_t options,
                                             const TagInfo* info) {
    std::array<uint8_t, kHeaderSize> h{};
    Le32::store(h, kRootAt, root);
    Le16::store(h, kKeyLengthAt, static_cast<uint16_t>(keyLength));
    h[kOptionsAt] = options;
    h[kSignatureAt] = kSignature;
    std::string key = info ? info->expression : "";
    std::string filter = info ? info->filter : "";
    Le16::store(h, kDescendingAt, info && info->descending ? 1 : 0);
    Le16::store(h, kForStartAt, static_cast<uint16_t>(key.size() + 1));
    Le16::store(h, kForLengthAt, static_cast<uint16_t>(filter.size() + 1));
    Le16::store(h, kKeyStartAt, 0);
    Le16::store(h, kKeyExprLengthAt, static_cast<uint16_t>(key.size() + 1));
    std::copy(key.begin(), key.end(), h.begin() + kPoolAt);
    std::copy(filter.begin(), filter.end(), h.begin() + kPoolAt + key.size() + 1);
    return h;
}

bool validName(const std::string& name) {
    if (name.empty() || name.size() > kDirectoryKeyLength) return false;
    for (char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    }
    return true;
}

}  // namespace

int CdxIndex::create(const std::filesystem::path& path, Table& table, std::vector<TagInfo> infos,
                     const FileSeam& seam, bool exclusive, ErrorSink& sink,
                     std::unique_ptr<CdxIndex>& out) {
    if (table.readOnly()) return sink.report(kErrCreating, path.string(), "read-only");
    std::set<std::string> names;
    for (TagInfo& info : infos) {
        for (char& c : info.name)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (!validName(info.name) || !names.insert(info.name).second || info.expression.empty() ||
            info.expression.size() + info.filter.size() + 2 > kPoolSize - 2) {
            return sink.report(kErrTagInfo, path.string(), info.name);
        }
    }
    OpenResult opened = seam.opener(path, OpenMode::kCreate,
                                    exclusive ? ShareMode::kExclusive : ShareMode::kShared);
    if (!opened.file) return sink.report(openErrorCode(opened.error), path.string());
    // An index stopped between its skeleton and its last entry must be built again.
    auto marker = std::make_shared<WriteMarker>(path, seam);
    if (!marker->raise()) return sink.report(kErrCreating, path.string(), "index write marker");
    // The new file is written under its write lock until its skeleton stands; then it is opened
    // like any other.
    auto file = std::make_unique<CdxFile>(path, std::move(opened.file), true, sink);
    file->setMarker(marker);
    auto skeleton = std::make_unique<CdxIndex>(std::move(file), table);
    if (int rc = skeleton->file_->beginWrite(); rc != kSuccess) return rc;
    int rc = skeleton->writeSkeleton(infos);
    int ended = skeleton->file_->endWrite();
    if (rc != kSuccess || ended != kSuccess) return rc != kSuccess ? rc : ended;
    if ((rc = skeleton->flush()) != kSuccess) return rc;
    // In shared use the skeleton's file stays open until the index is open again: its lock
    // tells openers that a writer is at work. Without it an opener would take the raised marker
    // for a dead writer's and fill the tags itself, beside this fill. An exclusive open of the
    // file would meet that lock.
    if (exclusive) skeleton.reset();
    std::unique_ptr<CdxIndex> index;
    rc = open(path, table, seam, exclusive, sink, index);
    skeleton.reset();
    if (rc != kSuccess) return rc;
    index->file().setMarker(marker);
    if ((rc = index->fillTags()) != kSuccess) return rc;
    if ((rc = index->flush()) != kSuccess) return rc;
    if (!marker->lower()) return sink.report(kErrRemoving, path.string(), "index write marker");
    out = std::move(index);
    return kSuccess;
}

int CdxIndex::writeSkeleton(const std::vector<TagInfo>& infos) {
    CdxFile& cdx = *file_;
    Node emptyRoot;
    emptyRoot.attributes = kNodeRoot | kNodeLeaf;
    uint32_t directoryHeader = cdx.allocate(2);
    uint32_t directoryRoot = cdx.allocate(1);
    if (directoryHeader != 0 || directoryRoot != kHeaderSize) return kErrWriting;
    auto header = headerBytes(directoryRoot, kDirectoryKeyLength,
                              kOptionDirectory | kOptionCompound | kOptionCompact, nullptr);
    if (int rc = cdx.writeBytes(0, header); rc != kSuccess) return rc;
    if (int rc = cdx.writeNode(directoryRoot, emptyRoot, kDirectoryKeyLength, ' ');
        rc != kSuccess) {
        return rc;
    }
    Tree directory(cdx, 0, kDirectoryKeyLength, ' ');
    std::vector<char> blank(table_.recordLength(), ' ');
    RecordView blankView{blank, table_.fields(), 0};
    std::string alias = table_.dbfPath().stem().string();
    for (const TagInfo& info : infos) {
        ExprParseResult key = parseExpression(info.expression, table_.fields(), alias);
        if (key.error != 0) return cdx.report(key.error, info.name + ": " + info.expression);
        size_t keyLength = keyLengthOf(key.root.type, evaluate(key.root, blankView).text.size());
        if (keyLength == 0 || keyLength > kMaxKeyLength) {
            return cdx.report(kErrTagExpression, info.name + ": " + info.expression);
        }
        uint8_t options = kOptionCompound | kOptionCompact;
        if (info.unique) options |= kOptionUnique;
        if (!info.filter.empty()) options |= kOptionFor;
        uint32_t tagHeader = cdx.allocate(2);
        uint32_t tagRoot = cdx.allocate(1);
        if (tagHeader == 0 || tagRoot == 0) return kErrWriting;
        if (int rc = cdx.writeBytes(tagHeader, headerBytes(tagRoot, keyLength, options, &info));
            rc != kSuccess) {
            return rc;
        }
        char fill = fillOf(key.root.type);
        if (int rc = cdx.writeNode(tagRoot, emptyRoot, keyLength, fill); rc != kSuccess) return rc;
        std::string name = info.name;
        name.resize(kDirectoryKeyLength, ' ');
        if (int rc = directory.insert(name, tagHeader); rc != kSuccess) return rc;
        if (int rc = addTag(info, tagHeader, keyLength); rc != kSuccess) return rc;
    }
    return kSuccess;
}

// Builds the tags from every record in one pass: keys gathered in record order (so a unique tag
// keeps each key's first record), then sorted and laid out packed.
int CdxIndex::fillTags() {
    uint32_t count = 0;
    if (int rc = table_.recordCount(count); rc != kSuccess) return rc;
    if (count == 0) return kSuccess;
    uint32_t back = table_.recNo();
    int moved = table_.top();
    for (; moved == kSuccess; moved = table_.skip(1)) {
        RecordView view{{table_.record(), table_.recordLength()}, table_.fields(), table_.recNo()};
        for (Tag& tag : tags_) {
            if (tag.keyInto(view, newKey_)) tag.tree().insertLater(newKey_, table_.recNo());
        }
    }
    int rc = moved < 0 ? moved : flush();
    if (back != 0 && back <= count) table_.go(back);
    return rc;
}

}  // namespace xbase::cdx
