/*
 * Wraps the xBase engine for writing one archive table. The constructor prepares an engine context
 * for exclusive use with auto-open off. Create builds the four-column table and, optionally, its
 * index tags, and caches the column handles. Append then adds one record per entry. Close flushes
 * and closes the table, and the destructor calls Close before releasing the context, so Create
 * must come before any Append.
 */
#include "archive_table_writer.h"

#include <filesystem>

#include "ArchiveLayout.h"

namespace archwrite {

ArchiveTableWriter::ArchiveTableWriter() {
    code4initLow(&code4_, nullptr, xbase::kApiVersion, sizeof(CODE4));
    code4_.accessMode = xbase::kAccessExclusive;
    code4_.autoOpen = 0;
}

ArchiveTableWriter::~ArchiveTableWriter() {
    Close();
    code4initUndo(&code4_);
}

bool ArchiveTableWriter::Create(const std::string& path, bool withIndex, bool replace) {
    // The engine reads the field list up to the all-null entry, so that terminator must stay last.
    const FIELD4INFO fields[] = {
        {archive::kPointIdField, 'C', archive::kPointIdWidth, 0, 0},
        {archive::kTimeField, 'C', archive::kTimeWidth, 0, 0},
        {archive::kValueField, 'N', archive::kValueWidth, archive::kValueDecimals, 0},
        {archive::kStatusField, 'N', archive::kStatusWidth, 0, 0},
        {nullptr, 0, 0, 0, 0},
    };
    // The extra element stays zero-initialized and ends the tag list.
    TAG4INFO tags[archive::kTags.size() + 1] = {};
    for (size_t i = 0; i < archive::kTags.size(); ++i) {
        tags[i] = {archive::kTags[i].pszName, archive::kTags[i].pszExpression, archive::kTagFilter,
                   0, 0};
    }
    if (replace) {
        // An old index would otherwise outlive a table written without one.
        std::error_code ec;
        // Both letter cases are removed because the index file may have been written with either
        // extension spelling.
        std::filesystem::remove(path + ".cdx", ec);
        std::filesystem::remove(path + ".CDX", ec);
    }
    // Safety 0 lets d4create overwrite an existing table; 1 makes it fail, which Create reports as
    // false.
    code4_.safety = replace ? 0 : 1;
    data_ = d4create(&code4_, path.c_str(), fields, withIndex ? tags : nullptr);
    if (data_ == nullptr) return false;
    // d4fieldJ counts columns from 1, so fields_[0..3] hold POINTID, TIME, VAL and STS in schema
    // order.
    for (short j = 0; j < 4; ++j) fields_[j] = d4fieldJ(data_, static_cast<short>(j + 1));
    return true;
}

bool ArchiveTableWriter::Append(const Entry& entry) {
    // Each entry first gets a blank record, which the four assignments then fill.
    if (data_ == nullptr || d4appendBlank(data_) != 0) return false;
    f4assignN(fields_[0], entry.pointId.data(), static_cast<unsigned>(entry.pointId.size()));
    f4assignN(fields_[1], entry.time.data(), static_cast<unsigned>(entry.time.size()));
    if (f4assignDouble(fields_[2], entry.value) != 0) return false;
    if (f4assignLong(fields_[3], entry.status) != 0) return false;
    // Counts only entries whose numeric fields were assigned without error.
    ++count_;
    return true;
}

bool ArchiveTableWriter::Close() {
    if (data_ == nullptr) return true;
    const bool flushed = d4flush(data_) == 0;
    const bool closed = d4close(data_) == 0;
    // Cleared whatever the outcome, so a second Close, as from the destructor, returns true
    // without touching the table.
    data_ = nullptr;
    // error4code also reports errors the engine recorded in the context during earlier calls.
    return flushed && closed && error4code(&code4_) == 0;
}

}  // namespace archwrite
