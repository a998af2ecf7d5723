// C API: opening, creating and closing tables, positions, records and locks.
#include <filesystem>
#include <system_error>

#include "api_guard.h"
#include "field_rules.h"
#include "lock_wait.h"
#include "table_paths.h"
#include "table_replace.h"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

// A handle counts as usable only while it still holds its Table.
bool usable(const DATA4* data) { return data != nullptr && data->table != nullptr; }

// Finishes a replacement of the table that its writer left, then opens it; a missing table is
// kErrFileFind, reported only as errOpen asks.
int openTable(CODE4& c4, const char* path, const TableOptions& options,
              std::unique_ptr<Table>& table) {
    // A replacement left half done is finished before the table is looked up. When no table is
    // found yet, its base is derived from the path as a new table's would be.
    Context& context = *c4.context;
    ErrorSink& to = context;
    std::optional<TablePaths> paths = findTable(path);
    const fs::path base = paths ? paths->base : newTable(path).base;
    if (int rc = finishReplacement(base, FileSeam{context.opener(), context.renamer()}, to);
        rc != kSuccess) {
        return rc;
    }
    // The lookup is repeated because finishing the replacement can put the first version of the
    // table in place.
    if (!paths) paths = findTable(path);  // a first version of the table may just have arrived
    int rc = paths ? Table::open(paths->dbf, paths->base, options, context.opener(), to, table)
                   : kErrFileFind;
    // A missing table always returns kErrFileFind, but it is reported only when errOpen is set;
    // other failures are left to Table::open, which has the sink.
    if (rc == kErrFileFind && c4.errOpen != 0) context.report(kErrOpening, path);
    return rc;
}

}  // namespace

DATA4* d4open(CODE4* c4, const char* path) {
    if (c4 == nullptr || c4->context == nullptr || path == nullptr) return nullptr;
    // Indexes are opened only once the table has been adopted, because their observers attach to
    // the adopted table.
    return guarded(c4, static_cast<DATA4*>(nullptr), [&]() -> DATA4* {
        std::unique_ptr<Table> table;
        if (openTable(*c4, path, c4->context->tableOptions(), table) != kSuccess) return nullptr;
        DATA4* data = c4->context->adopt(std::move(table));
        autoOpenIndex(*data);
        return data;
    });
}

// Opens the table exclusively to rebuild it, retrying for up to waitMs while others hold it. This
// is refused outright when the CODE4 is read-only.
DATA4* d4openRebuild(CODE4* c4, const char* path, unsigned long waitMs) {
    if (c4 == nullptr || c4->context == nullptr || path == nullptr) return nullptr;
    return guarded(c4, static_cast<DATA4*>(nullptr), [&]() -> DATA4* {
        Context& context = *c4->context;
        if (c4->readOnly != 0) {
            context.report(kErrOpening, path, "read-only");
            return nullptr;
        }
        TableOptions options = context.tableOptions();
        options.exclusive = true;
        options.rebuild = true;
        std::unique_ptr<Table> table;
        int rc = kSuccess;
        // While others have the table open the tries fail; only the last one's error counts.
        const bool had = waitForLock(
            [&] {
                // Muting each try keeps the hook from firing once per failed attempt. Only
                // kErrAccess keeps the retrying going; any other result, failure included, ends
                // the wait.
                Context::Quiet quiet(context);
                rc = openTable(*c4, path, options, table);
                return rc != kErrAccess;
            },
            std::chrono::milliseconds(waitMs));
        // The wait ran out with the table still in use, so the access error is reported once here.
        if (!had) {
            context.report(kErrAccess, path, "the table stays in use by others");
            return nullptr;
        }
        if (rc != kSuccess) {
            // Reports made inside the tries were muted, so the final failure is reported here. A
            // missing table is still subject to errOpen, as in d4open.
            if (rc != kErrFileFind || c4->errOpen != 0) context.report(rc, path);
            return nullptr;
        }
        return context.adopt(std::move(table));
    });
}

// The held handle is released after the replacement whether or not it succeeded. A replacement
// error takes precedence over the close result.
int code4replaceTable(CODE4* c4, DATA4* held, const char* newPath, const char* tablePath) {
    if (c4 == nullptr || c4->context == nullptr || newPath == nullptr || tablePath == nullptr) {
        return kErrNullParameter;
    }
    return guarded(c4, kErrUnexpectedResult, [&] {
        Context& context = *c4->context;
        // The old files stay held until the new ones are in their place.
        int rc = replaceTable(newTable(newPath).base, newTable(tablePath).base,
                              FileSeam{context.opener(), context.renamer()}, context);
        if (usable(held)) {
            const int closed = context.release(held);
            if (rc == kSuccess) rc = closed;
        }
        return rc;
    });
}

// Creates the table, reopens it with the context's options, and then builds the tags if any are
// given. When tags is given but its first name is null, no index is created.
DATA4* d4create(CODE4* c4, const char* path, const FIELD4INFO* fieldInfo, const TAG4INFO* tags) {
    if (c4 == nullptr || c4->context == nullptr || path == nullptr) return nullptr;
    return guarded(c4, static_cast<DATA4*>(nullptr), [&]() -> DATA4* {
        Context& context = *c4->context;
        if (c4->readOnly != 0) {
            context.report(kErrCreating, path, "read-only");
            return nullptr;
        }
        std::vector<FieldDesc> fields;
        FieldCheck check = checkFields(fieldInfo, fields);
        if (check.error != 0) {
            context.report(check.error, path, check.what);
            return nullptr;
        }
        TablePaths paths = newTable(path);
        // Replacing keeps the name an existing file has, whatever the case of its extension.
        std::optional<fs::path> old = findCompanion(paths.base, paths.dbf.extension().string());
        // With safety set, an existing file is never overwritten. With safety off, the existing
        // file's own name is reused so that it is the file replaced.
        if (old && c4->safety != 0) {
            context.report(kErrCreating, old->string(), "file exists");
            return nullptr;
        }
        if (old) paths.dbf = *old;
        if (Table::create(paths.dbf, paths.base, std::move(fields), context.opener(), context) !=
            kSuccess) {
            return nullptr;
        }
        std::unique_ptr<Table> table;
        if (Table::open(paths.dbf, paths.base, context.tableOptions(), context.opener(), context,
                        table) != kSuccess) {
            return nullptr;
        }
        DATA4* data = context.adopt(std::move(table));
        if (tags != nullptr && tags->name != nullptr && i4create(data, nullptr, tags) == nullptr) {
            // When the index cannot be built, the new table handle is closed and null is returned.
            context.release(data);
            return nullptr;
        }
        return data;
    });
}

int d4close(DATA4* data) {
    if (!usable(data)) return kErrNullParameter;
    return guarded(codeOf(data), kErrUnexpectedResult,
                   [&] { return contextOf(data).release(data); });
}

// Deletes the table, its memo file and every open index file. A read-only CODE4 is refused with
// the report's code.
int d4remove(DATA4* data) {
    if (!usable(data)) return kErrNullParameter;
    return guarded(codeOf(data), kErrUnexpectedResult, [&] {
        Context& context = contextOf(data);
        if (data->code4->readOnly != 0)
            return context.report(kErrRemoving, data->fileName, "read-only");
        // The paths are collected before release, because release frees the table they come from.
        std::vector<fs::path> files{data->table->dbfPath()};
        if (!data->table->memoPath().empty()) files.push_back(data->table->memoPath());
        for (const auto& index : data->indexes.indexes) files.push_back(index->cdx->file().path());
        int rc = context.release(data);
        for (const fs::path& file : files) {
            std::error_code ec;
            // Every file is tried, but only the first failure is reported and returned, and that
            // only when the close itself succeeded.
            if (!fs::remove(file, ec) && rc == kSuccess) {
                rc = context.report(kErrRemoving, file.string(), ec.message());
            }
        }
        return rc;
    });
}

const char* d4fileName(DATA4* data) { return usable(data) ? data->fileName.c_str() : nullptr; }

int d4flush(DATA4* data) {
    if (!usable(data)) return kErrNullParameter;
    return guarded(codeOf(data), kErrUnexpectedResult, [&] { return data->table->flush(); });
}

// Not run through guarded; nothing here is caught.
int d4freeBlocks(DATA4* data) {
    if (!usable(data)) return kErrNullParameter;
    data->table->freeBlocks();
    return kSuccess;
}

short d4numFields(DATA4* data) {
    return usable(data) ? static_cast<short>(data->fields.size()) : 0;
}

// A negative result from recordCount is returned as the error. Otherwise the count is returned as
// a non-negative long.
long d4recCountDo2(DATA4* data) {
    if (!usable(data)) return kErrNullParameter;
    return guarded(codeOf(data), static_cast<long>(kErrUnexpectedResult), [&]() -> long {
        uint32_t count = 0;
        int rc = data->table->recordCount(count);
        return rc < 0 ? rc : static_cast<long>(count);
    });
}

long d4recNoLow(DATA4* data) { return usable(data) ? static_cast<long>(data->table->recNo()) : 0; }

unsigned d4recWidthLow(DATA4* data) {
    return usable(data) ? static_cast<unsigned>(data->table->recordLength()) : 0;
}

char* d4recordLow(DATA4* data) { return usable(data) ? data->table->record() : nullptr; }

// Gives back the changed flag as it was before the call. A negative flag only asks. The flag is
// set only while the table is positioned on a record that is not at eof.
int d4changed(DATA4* data, int flag) {
    if (!usable(data)) return kErrNullParameter;
    Table& table = *data->table;
    int previous = table.changed() ? 1 : 0;
    if (flag >= 0 && table.recNo() != 0 && !table.eof()) table.markChanged(flag != 0);
    return previous;
}

int d4appendBlank(DATA4* data) {
    if (!usable(data)) return kErrNullParameter;
    return guarded(codeOf(data), kErrUnexpectedResult, [&] { return data->table->appendBlank(); });
}

// Blank, delete and recall act only on a current record; with no position, or at eof, they
// silently do nothing.
void d4blank(DATA4* data) {
    if (usable(data) && data->table->recNo() != 0 && !data->table->eof()) data->table->blank();
}

void d4delete(DATA4* data) {
    if (usable(data) && data->table->recNo() != 0 && !data->table->eof()) {
        data->table->setDeleted(true);
    }
}

void d4recall(DATA4* data) {
    if (usable(data) && data->table->recNo() != 0 && !data->table->eof()) {
        data->table->setDeleted(false);
    }
}

int d4deleted(DATA4* data) { return usable(data) && data->table->deleted() ? 1 : 0; }

// Record numbers outside 1..kMaxRecordCount are refused with kEntry before anything is touched.
// When asked, the record is locked before moving, and a lock failure leaves the position
// unchanged.
int d4goLow2(DATA4* data, long recNo, short, short lockRecord) {
    if (!usable(data)) return kErrNullParameter;
    if (recNo <= 0 || recNo > static_cast<long>(kMaxRecordCount)) return kEntry;
    return guarded(codeOf(data), kErrUnexpectedResult, [&] {
        uint32_t target = static_cast<uint32_t>(recNo);
        if (lockRecord != 0) {
            int rc = data->table->lockRecord(target, true, LockKind::kWrite);
            if (rc != kSuccess) return rc;
        }
        return data->table->go(target);
    });
}

// With a tag selected, top, bottom and skip follow that tag's key order. Without one, they follow
// physical record order.
int d4top(DATA4* data) {
    if (!usable(data)) return kErrNullParameter;
    return guarded(codeOf(data), kErrUnexpectedResult, [&] {
        return data->indexes.selected ? tagTop(*data, false) : data->table->top();
    });
}

int d4bottom(DATA4* data) {
    if (!usable(data)) return kErrNullParameter;
    return guarded(codeOf(data), kErrUnexpectedResult, [&] {
        return data->indexes.selected ? tagTop(*data, true) : data->table->bottom();
    });
}

int d4skip(DATA4* data, long count) {
    if (!usable(data)) return kErrNullParameter;
    return guarded(codeOf(data), kErrUnexpectedResult, [&] {
        return data->indexes.selected ? tagSkip(*data, count) : data->table->skip(count);
    });
}

int d4eof(DATA4* data) { return usable(data) && data->table->eof() ? 1 : 0; }

// Any lockType other than kLockRead asks for a write lock.
int d4lockInternal(DATA4* data, long recNo, int keepOthers, int lockType) {
    if (!usable(data)) return kErrNullParameter;
    if (recNo <= 0 || recNo > static_cast<long>(kMaxRecordCount)) return kEntry;
    return guarded(codeOf(data), kErrUnexpectedResult, [&] {
        return data->table->lockRecord(static_cast<uint32_t>(recNo), keepOthers != 0,
                                       lockType == kLockRead ? LockKind::kRead : LockKind::kWrite);
    });
}

int d4lockAllInternal(DATA4* data, int lockType) {
    if (!usable(data)) return kErrNullParameter;
    return guarded(codeOf(data), kErrUnexpectedResult, [&] {
        return data->table->lockAll(lockType == kLockRead ? LockKind::kRead : LockKind::kWrite);
    });
}

int d4unlock(DATA4* data) {
    if (!usable(data)) return kErrNullParameter;
    return guarded(codeOf(data), kErrUnexpectedResult, [&] { return data->table->unlock(); });
}
