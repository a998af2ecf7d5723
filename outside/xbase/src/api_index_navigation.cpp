// Moving through a table in the selected tag's order. A descending tag is stored like an
// ascending one and walked backwards.
#include "api_context.h"
#include "cdx_key.h"
#include "xbase/xbase_codes.h"

namespace xbase {
namespace {

using cdx::Cursor;

// A read session of the tag's index for one positioning.
class Reading {
public:
    explicit Reading(cdx::CdxFile& file) : file_(file), rc_(file.beginRead()) {}
    ~Reading() {
        if (rc_ == kSuccess) file_.endRead();
    }
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;
    int rc() const { return rc_; }

private:
    cdx::CdxFile& file_;
    int rc_;
};

cdx::Tag& tagOf(DATA4& data) { return *data.indexes.selected->tag; }
cdx::CdxFile& fileOf(DATA4& data) { return data.indexes.selected->index->cdx->file(); }

int forward(DATA4& data, Cursor& cursor) {
    cdx::Tag& tag = tagOf(data);
    return tag.info().descending ? tag.tree().previous(cursor) : tag.tree().next(cursor);
}
int backward(DATA4& data, Cursor& cursor) {
    cdx::Tag& tag = tagOf(data);
    return tag.info().descending ? tag.tree().next(cursor) : tag.tree().previous(cursor);
}
int firstInOrder(DATA4& data, Cursor& cursor, bool bottom) {
    cdx::Tag& tag = tagOf(data);
    return bottom != tag.info().descending ? tag.tree().last(cursor) : tag.tree().first(cursor);
}

// Makes the cursor's record current and remembers the cursor.
int enter(DATA4& data, Cursor cursor) {
    IndexState& state = data.indexes;
    int rc = data.table->go(cursor.entry().recNo);
    if (rc == kEntry) {
        return data.code4->context->report(kErrTagEntry, tagOf(data).info().name,
                                           "record " + std::to_string(cursor.entry().recNo));
    }
    if (rc != kSuccess) return rc;
    state.cursor = std::move(cursor);
    state.cursorTag = state.selected;
    state.cursorGeneration = fileOf(data).generation();
    return kSuccess;
}

int leave(DATA4& data) {
    data.indexes.cursor = Cursor{};
    return data.table->goEof();
}

RecordView currentView(Table& table) {
    return RecordView{{table.record(), table.recordLength()}, table.fields(), table.recNo()};
}

// Places the cursor on the current record's entry. exact: it was found; otherwise the cursor is
// on the first entry after where the record's key belongs (invalid past the end).
int locate(DATA4& data, Cursor& cursor, bool& exact) {
    IndexState& state = data.indexes;
    Table& table = *data.table;
    if (state.cursor.valid() && state.cursorTag == state.selected &&
        state.cursorGeneration == fileOf(data).generation() &&
        state.cursor.entry().recNo == table.recNo()) {
        // Taken rather than copied, a shared pointer less to count at every step: enter() puts
        // it back, and after a walk that fails first the record is found by its key.
        cursor = std::move(state.cursor);
        exact = true;
        return kSuccess;
    }
    std::string key = tagOf(data).keyOfRecord(currentView(table));
    int rc = tagOf(data).tree().find(cdx::atOrAfterEntry(key, table.recNo()), cursor);
    if (rc != kSuccess && rc != kEof) return rc;
    exact = rc == kSuccess && cursor.entry().recNo == table.recNo() && cursor.entry().key == key;
    return kSuccess;
}

bool startsWith(const std::string& key, const std::string& prefix) {
    return key.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

int tagTop(DATA4& data, bool bottom) {
    if (int rc = data.table->writeChanges(); rc < 0) return rc;
    Reading reading(fileOf(data));
    if (reading.rc() != kSuccess) return reading.rc();
    Cursor cursor;
    int rc = firstInOrder(data, cursor, bottom);
    if (rc == kEof) return leave(data);
    return rc != kSuccess ? rc : enter(data, std::move(cursor));
}

int tagSkip(DATA4& data, long count) {
    Table& table = *data.table;
    if (int rc = table.writeChanges(); rc < 0) return rc;
    if (table.recNo() == 0) return kEntry;
    Reading reading(fileOf(data));
    if (reading.rc() != kSuccess) return reading.rc();
    Cursor cursor;
    long steps = count < 0 ? -count : count;
    if (table.eof()) {
        if (count >= 0) return count == 0 ? kEof : leave(data);
        int rc = firstInOrder(data, cursor, true);
        if (rc == kEof) return leave(data);
        if (rc != kSuccess) return rc;
        --steps;
    } else {
        bool exact = false;
        if (int rc = locate(data, cursor, exact); rc != kSuccess) return rc;
        if (!exact && count > 0) {
            if (!cursor.valid()) return leave(data);
            --steps;  // the first entry after the record's place is one step on
        } else if (!exact && !cursor.valid()) {
            if (int rc = firstInOrder(data, cursor, true); rc != kSuccess) return rc;
            --steps;
        }
    }
    Cursor last;  // a backward walk's position before its step
    for (; steps > 0; --steps) {
        if (count < 0) last = cursor;
        int rc = count > 0 ? forward(data, cursor) : backward(data, cursor);
        if (rc == kEof) break;
        if (rc != kSuccess) return rc;
    }
    if (steps == 0) return enter(data, std::move(cursor));
    if (count > 0) return leave(data);
    // Before the first: stays on the first, as in record order.
    int rc = enter(data, std::move(last));
    return rc != kSuccess ? rc : kBof;
}

int tagSeek(DATA4& data, const char* key, bool next) {
    Table& table = *data.table;
    if (int rc = table.writeChanges(); rc < 0) return rc;
    cdx::Tag& tag = tagOf(data);
    std::string wanted = cdx::seekKeyOf(key, tag.keyType(), tag.tree().keyLength());
    Reading reading(fileOf(data));
    if (reading.rc() != kSuccess) return reading.rc();
    Cursor cursor;
    int rc = kSuccess;
    bool exact = false;
    if (next && table.recNo() != 0 && !table.eof()) {
        if ((rc = locate(data, cursor, exact)) != kSuccess) return rc;
    }
    if (exact && startsWith(cursor.entry().key, wanted)) {
        rc = forward(data, cursor);
    } else if (!tag.info().descending) {
        rc = tag.tree().find(
            [&](std::string_view k, uint32_t) { return k.substr(0, wanted.size()) >= wanted; },
            cursor);
    } else {
        // Descending: the last entry (in stored order) whose key is at most the wanted one.
        rc = tag.tree().find(
            [&](std::string_view k, uint32_t) { return k.substr(0, wanted.size()) > wanted; },
            cursor);
        if (rc == kSuccess) {
            rc = tag.tree().previous(cursor);
        } else if (rc == kEof) {
            rc = tag.tree().last(cursor);
        }
    }
    if (rc == kEof) return leave(data);
    if (rc != kSuccess) return rc;
    bool found = startsWith(cursor.entry().key, wanted);
    if ((rc = enter(data, std::move(cursor))) != kSuccess) return rc;
    return found ? kSuccess : kAfter;
}

int tagSync(DATA4& data, TAG4& tag) {
    Table& table = *data.table;
    if (int rc = table.writeChanges(); rc < 0) return rc;
    if (table.recNo() == 0 || table.eof() || data.indexes.selected != &tag) return kSuccess;
    Reading reading(tag.index->cdx->file());
    if (reading.rc() != kSuccess) return reading.rc();
    Cursor cursor;
    bool exact = false;
    if (int rc = locate(data, cursor, exact); rc != kSuccess) return rc;
    if (exact) {
        data.indexes.cursor = std::move(cursor);
        data.indexes.cursorTag = &tag;
        data.indexes.cursorGeneration = tag.index->cdx->file().generation();
    }
    return kSuccess;
}

}  // namespace xbase
