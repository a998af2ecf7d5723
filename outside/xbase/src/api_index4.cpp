// C API: opening and creating CDX indexes, tags, seeks.
#include <cctype>
#include <system_error>

#include "api_guard.h"
#include "index_check.h"
#include "table_paths.h"
#include "write_marker.h"

using namespace xbase;
namespace fs = std::filesystem;

namespace {

bool usable(const DATA4* data) { return data != nullptr && data->table != nullptr; }

// Passes record writes on to the index.
class IndexObserver final : public RecordObserver {
public:
    // Forwards the table's record-write and flush events to one CDX index, so the index keys
    // follow every stored record.
    explicit IndexObserver(cdx::CdxIndex& index) : index_(index) {}
    int recordWriting(uint32_t recNo, std::span<const char> oldRecord,
                      std::span<const char> newRecord) override {
        return index_.recordWriting(recNo, oldRecord, newRecord);
    }
    int recordWritten(bool stored) override { return index_.recordWritten(stored); }
    int tableFlushed() override { return index_.flush(); }

private:
    cdx::CdxIndex& index_;
};

// The table's path without its extension, used to find the production index beside it.
fs::path tableBase(const DATA4& data) {
    fs::path base = data.table->dbfPath();
    return base.replace_extension();
}

// The index file for path (null: the production index); existing: found in any case of ".cdx".
fs::path indexPath(const DATA4& data, const char* path, bool existing) {
    fs::path base = path == nullptr ? tableBase(data) : fs::path(path);
    if (base.has_extension()) return base;
    if (existing) {
        if (std::optional<fs::path> found = findCompanion(base, ".cdx")) return *found;
    }
    return base.string() + ".cdx";
}

// Any error, such as a file that does not exist yet, counts as not the same file.
bool samePath(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    return fs::equivalent(a, b, ec);
}

// The observer holds a reference to the CdxIndex object, which does not move when the unique_ptr
// is handed over. Its raw pointer is kept so that i4close can detach it again.
INDEX4* adopt(DATA4& data, std::unique_ptr<cdx::CdxIndex> cdx) {
    auto index = std::make_unique<INDEX4>();
    index->data = &data;
    for (cdx::Tag& tag : cdx->tags()) {
        index->tags.push_back(std::make_unique<TAG4>(TAG4{index.get(), &tag}));
    }
    auto observer = std::make_unique<IndexObserver>(*cdx);
    index->observer = observer.get();
    index->cdx = std::move(cdx);
    data.table->addObserver(std::move(observer));
    data.indexes.indexes.push_back(std::move(index));
    return data.indexes.indexes.back().get();
}

bool exclusiveUse(const DATA4& data) { return data.code4->accessMode == kAccessExclusive; }

// An index whose write marker outlived its writer disagrees with the records somewhere: with
// the file to itself (nobody else has it open, so no writer is at work) and leave to write, the
// open builds it anew with the same tags. One whose tags cannot even be read goes, to be created
// again by its program. Gives kSuccess with cdx set when it built it.
int repairIndex(DATA4& data, const fs::path& file, std::unique_ptr<cdx::CdxIndex>& cdx) {
    Context& context = contextOf(&data);
    const FileSeam seam{context.opener(), context.renamer()};
    std::error_code ec;
    if (data.table->readOnly() || !fs::exists(WriteMarker::pathFor(file), ec)) return kEntry;
    std::unique_ptr<cdx::CdxIndex> damaged;
    int rc = kSuccess;
    {
        Context::Quiet quiet(context);
        // A failed try must not leave its error code behind, so the earlier code is put back.
        const int before = data.code4->errorCode;
        rc = cdx::CdxIndex::open(file, *data.table, seam, true, context, damaged);
        data.code4->errorCode = before;
    }
    if (rc == kErrAccess || rc == kErrFileFind) return kEntry;  // in use, or gone meanwhile
    if (rc != kSuccess) {
        // An empty target makes the renamer discard the unreadable index and its marker.
        seam.renamer(file, {});
        seam.renamer(WriteMarker::pathFor(file), {});
        return kEntry;
    }
    std::vector<cdx::TagInfo> infos;
    // The tag definitions are taken before the damaged index is closed, and then used to rebuild
    // it.
    for (cdx::Tag& tag : damaged->tags()) infos.push_back(tag.info());
    damaged.reset();
    rc = cdx::CdxIndex::create(file, *data.table, std::move(infos), seam, exclusiveUse(data),
                               context, cdx);
    // The dead writer's marker goes with the rebuilt index's own.
    if (rc == kSuccess && !seam.renamer(WriteMarker::pathFor(file), {})) rc = kErrRemoving;
    return rc;
}

// Gives back the open handle when the same file is already open, so an index is never attached
// twice. quiet silences the missing-file report for automatic opens.
INDEX4* openIndex(DATA4& data, const char* path, bool quiet) {
    Context& context = contextOf(&data);
    fs::path file = indexPath(data, path, true);
    for (auto& open : data.indexes.indexes) {
        if (samePath(open->cdx->file().path(), file)) return open.get();
    }
    std::unique_ptr<cdx::CdxIndex> cdx;
    int rc = repairIndex(data, file, cdx);
    if (rc == kSuccess) return adopt(data, std::move(cdx));
    if (rc != kEntry) return nullptr;
    rc = cdx::CdxIndex::open(file, *data.table, FileSeam{context.opener(), context.renamer()},
                             exclusiveUse(data), context, cdx);
    if (rc == kErrFileFind && !quiet && data.code4->errOpen != 0) {
        context.report(kErrOpening, file.string());
    }
    return rc == kSuccess ? adopt(data, std::move(cdx)) : nullptr;
}

// The caller's tag list (ended by a null name) as the index layer describes tags.
std::vector<cdx::TagInfo> tagInfosOf(const TAG4INFO* tags) {
    std::vector<cdx::TagInfo> infos;
    for (const TAG4INFO* t = tags; t->name != nullptr; ++t) {
        infos.push_back(cdx::TagInfo{t->name, t->expression ? t->expression : "",
                                     t->filter ? t->filter : "", t->unique != 0,
                                     t->descending != 0});
    }
    return infos;
}

// A cursor belongs to one tag's order. It is dropped whenever the selected tag or the set of
// indexes changes.
void forgetPosition(IndexState& state) {
    state.cursor = cdx::Cursor{};
    state.cursorTag = nullptr;
}

}  // namespace

namespace xbase {

// The production index opens by itself only when autoOpen is set, the header flags one, and a
// companion file exists. Failure is silent and leaves the table open without it.
void autoOpenIndex(DATA4& data) {
    if (data.code4->autoOpen == 0 || (data.table->header().flags & kFlagStructuralIndex) == 0)
        return;
    if (findCompanion(tableBase(data), ".cdx")) openIndex(data, nullptr, true);
}

}  // namespace xbase

INDEX4* i4open(DATA4* data, const char* path) {
    if (!usable(data)) return nullptr;
    return guarded(codeOf(data), static_cast<INDEX4*>(nullptr),
                   [&] { return openIndex(*data, path, false); });
}

// Any open handle on the same file is closed first, so the new index replaces it. Creating the
// production index also sets the structural flag in the table header.
INDEX4* i4create(DATA4* data, const char* path, const TAG4INFO* tags) {
    if (!usable(data)) return nullptr;
    return guarded(codeOf(data), static_cast<INDEX4*>(nullptr), [&]() -> INDEX4* {
        Context& context = contextOf(data);
        if (tags == nullptr || tags->name == nullptr) {
            context.report(kErrTagInfo, "i4create", "no tags");
            return nullptr;
        }
        fs::path file = indexPath(*data, path, true);
        for (auto& open : data->indexes.indexes) {
            if (samePath(open->cdx->file().path(), file)) i4close(open.get());
        }
        std::unique_ptr<cdx::CdxIndex> cdx;
        if (cdx::CdxIndex::create(file, *data->table, tagInfosOf(tags),
                                  FileSeam{context.opener(), context.renamer()},
                                  exclusiveUse(*data), context, cdx) != kSuccess) {
            return nullptr;
        }
        if (samePath(file, indexPath(*data, nullptr, true)) &&
            data->table->markStructuralIndex() != kSuccess) {
            return nullptr;
        }
        return adopt(*data, std::move(cdx));
    });
}

// Pending record changes are written while the observer is still attached, so the index receives
// them before it is detached. The first negative result from writing or flushing is returned.
int i4close(INDEX4* index) {
    if (index == nullptr || !usable(index->data)) return kErrNullParameter;
    DATA4& data = *index->data;
    return guarded(codeOf(&data), kErrUnexpectedResult, [&] {
        int rc = data.table->writeChanges();
        IndexState& state = data.indexes;
        if (state.selected && state.selected->index == index) state.selected = nullptr;
        forgetPosition(state);
        data.table->removeObserver(index->observer);
        if (int flushed = index->cdx->flush(); rc >= 0 && flushed < 0) rc = flushed;
        state.indexes.remove_if([index](const auto& i) { return i.get() == index; });
        return rc < 0 ? rc : kSuccess;
    });
}

// Walks every tag of every open index in open order. A null tag gives the first one, and the last
// tag, or an unknown tag, gives null.
TAG4* d4tagNext(DATA4* data, TAG4* tag) {
    if (!usable(data)) return nullptr;
    bool passed = tag == nullptr;
    for (auto& index : data->indexes.indexes) {
        for (auto& t : index->tags) {
            if (passed) return t.get();
            passed = t.get() == tag;
        }
    }
    return nullptr;
}

// The name is uppercased before it is compared to each tag's stored name. A missing tag is
// reported with the name as given.
TAG4* d4tag(DATA4* data, const char* name) {
    if (!usable(data)) return nullptr;
    if (name == nullptr) {
        contextOf(data).report(kErrNullParameter, "d4tag");
        return nullptr;
    }
    std::string wanted;
    for (const char* c = name; *c != 0; ++c) {
        wanted += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    }
    for (TAG4* tag = d4tagNext(data, nullptr); tag != nullptr; tag = d4tagNext(data, tag)) {
        if (tag->tag->info().name == wanted) return tag;
    }
    contextOf(data).report(kErrTagName, name);
    return nullptr;
}

TAG4* d4tagDefault(DATA4* data) { return d4tagNext(data, nullptr); }

// A null tag clears the selection, which returns navigation to record order.
void d4tagSelect(DATA4* data, TAG4* tag) {
    if (!usable(data)) return;
    data->indexes.selected = tag;
    forgetPosition(data->indexes);
}

TAG4* d4tagSelected(DATA4* data) { return usable(data) ? data->indexes.selected : nullptr; }

const char* t4alias(TAG4* tag) { return tag ? tag->tag->info().name.c_str() : nullptr; }
const char* t4expr(TAG4* tag) { return tag ? tag->tag->info().expression.c_str() : nullptr; }
const char* t4filter(TAG4* tag) { return tag ? tag->tag->info().filter.c_str() : nullptr; }

int d4tagSync(DATA4* data, TAG4* tag) {
    if (!usable(data) || tag == nullptr) return kErrNullParameter;
    return guarded(codeOf(data), kErrUnexpectedResult, [&] { return tagSync(*data, *tag); });
}

namespace {

// next selects tagSeek's next variant of the search; a null key or no selected tag is reported
// instead.
int seek(DATA4* data, const char* key, bool next) {
    if (!usable(data)) return kErrNullParameter;
    return guarded(codeOf(data), kErrUnexpectedResult, [&] {
        if (key == nullptr) return contextOf(data).report(kErrNullParameter, "d4seek");
        if (data->indexes.selected == nullptr) {
            return contextOf(data).report(kErrTagName, data->fileName, "no tag selected");
        }
        return tagSeek(*data, key, next);
    });
}

}  // namespace

int d4seek(DATA4* data, const char* key) { return seek(data, key, false); }
int d4seekNext(DATA4* data, const char* key) { return seek(data, key, true); }

// Pending changes are written first so that the check sees them. The result is the problem count
// summed over all open indexes, and report may be null to only count.
int d4checkIndexes(DATA4* data, void (*report)(const char* problem, void* user), void* user) {
    if (!usable(data)) return kErrNullParameter;
    return guarded(codeOf(data), kErrUnexpectedResult, [&] {
        if (int rc = data->table->writeChanges(); rc < 0) return rc;
        int problems = 0;
        for (auto& index : data->indexes.indexes) {
            problems += cdx::checkIndex(*index->cdx, [&](const std::string& problem) {
                if (report != nullptr) report(problem.c_str(), user);
            });
        }
        return problems;
    });
}
