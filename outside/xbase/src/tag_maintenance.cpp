// Keeping tags in step with record writes: a tag whose key or filter result changed loses the
// record's old entry and gets its new one, all under one index write session.
#include "cdx_index.h"
#include "xbase/xbase_codes.h"

namespace xbase::cdx {

int CdxIndex::insertKey(Tag& tag, const std::string& key, uint32_t recNo) {
    if (tag.info().unique) {
        // A unique tag keeps the first record of a key; later ones get no entry.
        Cursor cursor;
        int rc = tag.tree().find(atOrAfterEntry(key, 0), cursor);
        if (rc == kSuccess && cursor.entry().key == key) return kSuccess;
        if (rc != kSuccess && rc != kEof) return rc;
    }
    return tag.tree().insert(key, recNo);
}

int CdxIndex::recordWriting(uint32_t recNo, std::span<const char> oldRecord,
                            std::span<const char> newRecord) {
    struct Change {
        Tag* tag;
        std::optional<std::string> before;
        std::optional<std::string> after;
    };
    std::vector<Change> changes;
    RecordView after{newRecord, table_.fields(), recNo};
    RecordView before{oldRecord, table_.fields(), recNo};
    for (Tag& tag : tags_) {
        Change change{&tag, std::nullopt, tag.keyFor(after)};
        if (!oldRecord.empty()) change.before = tag.keyFor(before);
        if (change.before != change.after) changes.push_back(std::move(change));
    }
    if (changes.empty()) return kSuccess;
    if (int rc = file_->beginWrite(); rc != kSuccess) return rc;
    int rc = kSuccess;
    for (Change& change : changes) {
        if (change.before) {
            // A unique tag may hold another record for this key: then there is nothing to drop.
            rc = change.tag->tree().remove(*change.before, recNo);
            if (rc == kEntry) rc = kSuccess;
        }
        if (rc == kSuccess && change.after) rc = insertKey(*change.tag, *change.after, recNo);
        if (rc != kSuccess) break;
    }
    if (rc != kSuccess) {
        file_->endWrite();
        return rc;
    }
    holdingWrite_ = true;
    return kSuccess;
}

int CdxIndex::recordWritten() {
    if (!holdingWrite_) return kSuccess;
    holdingWrite_ = false;
    return file_->endWrite();
}

}  // namespace xbase::cdx
