// Keeping tags in step with record writes: a tag whose key or filter result changed loses the
// record's old entry and gets its new one, all under one index write session; a new record's
// keys may wait to land with others (exclusive use).
#include "cdx_index.h"
#include "xbase/xbase_codes.h"

namespace xbase::cdx {

CdxIndex::~CdxIndex() { flush(); }

int CdxIndex::flush() {
    int rc = kSuccess;
    for (Tag& tag : tags_) {
        int settled = tag.tree().settle();
        if (rc == kSuccess) rc = settled;
    }
    int flushed = file_->flush();
    return rc != kSuccess ? rc : flushed;
}

int CdxIndex::recordWriting(uint32_t recNo, std::span<const char> oldRecord,
                            std::span<const char> newRecord) {
    struct Change {
        Tag* tag;
        std::optional<std::string> before;
        std::optional<std::string> after;
    };
    RecordView after{newRecord, table_.fields(), recNo};
    if (oldRecord.empty() && file_->exclusive() && !file_->readOnly()) {
        // Nobody else reads the file before it is flushed: new keys land together, sorted.
        for (Tag& tag : tags_) {
            if (tag.keyInto(after, newKey_)) tag.tree().insertLater(newKey_, recNo);
        }
        return kSuccess;
    }
    std::vector<Change> changes;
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
        if (rc == kSuccess && change.after) rc = change.tag->tree().insert(*change.after, recNo);
        if (rc != kSuccess) break;
    }
    if (rc != kSuccess) {
        file_->endWrite();
        return rc;
    }
    holdingWrite_ = true;
    return kSuccess;
}

int CdxIndex::recordWritten(bool stored) {
    if (!holdingWrite_) return kSuccess;
    holdingWrite_ = false;
    if (!stored) file_->keepMarker();
    return file_->endWrite();
}

}  // namespace xbase::cdx
