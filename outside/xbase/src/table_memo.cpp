// Memo contents of the current record: read on first use, written with the record.
#include "field_codec.h"
#include "table.h"
#include "xbase/xbase_codes.h"

namespace xbase {

int Table::memo(size_t index, std::string*& text) {
    MemoSlot& slot = memos_[index];
    memosInUse_ = true;
    text = &slot.text;
    if (slot.changed) return kSuccess;
    std::span<char> bytes = fieldBytes(index);
    uint32_t block = 0;
    if (!parseMemoRef(std::string_view(bytes.data(), bytes.size()), block)) {
        slot = MemoSlot{};
        return sink_.report(kErrMemoCorrupt, dbfPath_.string(),
                            "memo reference of " + header_.fields[index].name);
    }
    // The record buffer may have been overwritten as a whole since the memo was read.
    if (slot.loaded && slot.block == block) return kSuccess;
    slot = MemoSlot{};
    slot.block = block;
    slot.loaded = true;
    if (block == 0) return kSuccess;
    if (!memoFile_) return sink_.report(kErrMemoCorrupt, dbfPath_.string(), "no memo file");
    int rc = memoFile_->read(block, slot.text, memoPass());
    if (rc != kSuccess) {
        slot.text.clear();
        return sink_.report(rc, memoPath_.string(), "block " + std::to_string(block));
    }
    return kSuccess;
}

uint64_t Table::memoPass() const {
    // Memos of a record taken from the read-ahead block come through the memo file's window of
    // that same fill, which is thus never older than the record; any drop of the block (locks,
    // writes, a new pass, a step that is not forward) sends the memos straight to the file.
    const bool readAhead = raCount_ != 0 && recNo_ >= raFirst_ && recNo_ - raFirst_ < raCount_;
    return readAhead ? raFills_ : 0;
}

int Table::setMemo(size_t index, std::string_view text) {
    // The old memo's block stays in the record until the write, which may reuse it.
    MemoSlot& slot = memos_[index];
    memosInUse_ = true;
    slot.loaded = true;
    slot.changed = true;
    slot.text.assign(text);
    changed_ = true;
    return kSuccess;
}

void Table::memoChanged(size_t index) {
    memosInUse_ = true;
    memos_[index].changed = true;
    changed_ = true;
}

int Table::writeMemos() {
    if (!memosInUse_) return kSuccess;
    for (size_t i = 0; i < memos_.size(); ++i) {
        MemoSlot& slot = memos_[i];
        if (!slot.changed) continue;
        if (!memoFile_) return sink_.report(kErrMemoCorrupt, dbfPath_.string(), "no memo file");
        std::span<char> bytes = fieldBytes(i);
        uint32_t oldBlock = 0;
        if (!parseMemoRef(std::string_view(bytes.data(), bytes.size()), oldBlock)) oldBlock = 0;
        uint32_t newBlock = 0;
        int rc = memoFile_->write(oldBlock, slot.text, newBlock);
        if (rc != kSuccess) return sink_.report(rc, memoPath_.string(), header_.fields[i].name);
        formatMemoRef(newBlock, bytes);
        slot.changed = false;
        slot.block = newBlock;
    }
    return kSuccess;
}

int Table::flushMemos() {
    if (!memoFile_) return kSuccess;
    const int rc = memoFile_->flush();
    return rc == kSuccess ? rc : sink_.report(rc, memoPath_.string(), "memos held back");
}

}  // namespace xbase
