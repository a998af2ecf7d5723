// Opening, creating and closing tables, with the checks that keep a damaged header from
// pointing reads or writes outside the file's records.
#include <cerrno>
#include <cstring>

#include "block_cache_file.h"
#include "fpt_layout.h"
#include "lock_wait.h"
#include "table.h"
#include "table_paths.h"
#include "table_replace.h"
#include "xbase/xbase_codes.h"

namespace xbase {
namespace fs = std::filesystem;

// Maps the errno of a failed open to an engine code, and finishReplacement uses it as well.
// EACCES, EPERM and EROFS all give kErrPermission; any errno not listed, such as EIO, falls to
// kErrOpening.
int openErrorCode(int error) {
    switch (error) {
        case ENOENT:
            return kErrFileFind;
        case EACCES:
        case EPERM:
        case EROFS:
            return kErrPermission;
        case EBUSY:
            return kErrAccess;
        case EMFILE:
        case ENFILE:
            return kErrHandleCount;
        default:
            return kErrOpening;
    }
}

namespace {

// True as soon as one field has type M, G or P. load uses it to decide whether to open a memo
// file, and create uses it to decide whether to write one.
bool hasMemoField(const std::vector<FieldDesc>& fields) {
    for (const FieldDesc& f : fields) {
        if (f.type == 'M' || f.type == 'G' || f.type == 'P') return true;
    }
    return false;
}

}  // namespace

Table::Table(fs::path dbf, fs::path base, TableOptions options, ErrorSink& sink)
    : dbfPath_(std::move(dbf)), base_(std::move(base)), options_(options), sink_(sink) {}

// Closing here runs unlock and therefore flush, but the destructor drops its result code; a caller
// that needs write errors calls close itself.
Table::~Table() { close(); }

// out is set only when every step succeeds. On any failure the half-built table goes out of scope
// and its destructor closes whatever it had opened.
int Table::open(const fs::path& dbf, const fs::path& base, const TableOptions& options,
                const FileOpener& opener, ErrorSink& sink, std::unique_ptr<Table>& out) {
    auto table = std::make_unique<Table>(dbf, base, options, sink);
    const OpenMode mode = options.readOnly ? OpenMode::kReadOnly : OpenMode::kReadWrite;
    // Rebuild wins over exclusive: with both options set the share mode is kRebuild.
    const ShareMode share = options.rebuild     ? ShareMode::kRebuild
                            : options.exclusive ? ShareMode::kExclusive
                                                : ShareMode::kShared;
    OpenResult opened;
    // EAGAIN: the table is being rebuilt, or was replaced between the open and its lock.
    waitForLock(
        [&] {
            // The predicate is false only for an EAGAIN failure, so only that error asks
            // waitForLock for another try. Any other error, or a file, ends the wait at once.
            opened = opener(dbf, mode, share);
            return opened.file || opened.error != EAGAIN;
        },
        kRebuildWait);
    if (!opened.file && opened.error == EAGAIN) {
        return sink.report(kErrLocking, dbf.string(), "the table is being rebuilt");
    }
    if (!opened.file) {
        int code = openErrorCode(opened.error);
        // A missing file gives kErrFileFind without a report to the sink; every other open error
        // is reported.
        return code == kErrFileFind ? code : sink.report(code, dbf.string());
    }
    if (options.exclusive) {
        // Nobody else changes a file held exclusively, so its records can be served from memory.
        auto cached = std::make_unique<BlockCacheFile>(std::move(opened.file));
        // blockCache_ is a plain pointer into the cache that file_ owns; close nulls it before
        // file_ goes.
        table->blockCache_ = cached.get();
        table->file_ = std::move(cached);
    } else {
        table->file_ = std::move(opened.file);
    }
    // The lock manager takes file_ by reference, which is why close resets locks_ before file_.
    table->locks_ = std::make_unique<LockManager>(*table->file_, options.exclusive);
    if (int rc = table->load(opener); rc != kSuccess) return rc;
    out = std::move(table);
    return kSuccess;
}

int Table::load(const FileOpener& opener) {
    const std::string path = dbfPath_.string();
    std::byte fixed[kDbfHeaderSize];
    // Anything but a full-length read of the fixed header, including an error, counts as a file
    // that is not a table.
    if (file_->readAt(0, fixed) != static_cast<long long>(kDbfHeaderSize)) {
        return sink_.report(kErrNotDataFile, path, "file shorter than a header");
    }
    // The size is taken after the header: an appending process writes the record before the count
    // that includes it, so a file that grows meanwhile still holds every record the count names.
    long long size = file_->size();
    if (size < static_cast<long long>(kDbfHeaderSize + 1)) {
        return sink_.report(kErrNotDataFile, path, "file shorter than a header");
    }
    header_ = parseFixedHeader(std::span<const std::byte, kDbfHeaderSize>(fixed));
    if (!isReadableVersion(header_.version)) {
        return sink_.report(kErrNotDataFile, path, "unknown version byte");
    }
    // A header length equal to the fixed part would leave no descriptor bytes. One larger than the
    // file would read descriptors past its end.
    if (header_.headerLength <= kDbfHeaderSize || header_.headerLength > size) {
        return sink_.report(kErrNotDataFile, path, "header length outside the file");
    }
    std::vector<std::byte> descriptors(header_.headerLength - kDbfHeaderSize);
    if (file_->readAt(kDbfHeaderSize, descriptors) != static_cast<long long>(descriptors.size()) ||
        !parseDescriptors(descriptors, header_.fields) || header_.fields.empty()) {
        return sink_.report(kErrNotDataFile, path, "field descriptors damaged");
    }
    // The field offsets that layOutFields gives must add up to the stored record length, so that
    // fieldBytes never reaches past a record.
    if (layOutFields(header_.fields) != header_.recordLength) {
        return sink_.report(kErrNotDataFile, path, "record length differs from its fields");
    }
    // Computed in 64 bits so the product cannot wrap. For example, header 97, 10 records of 50
    // bytes gives end 597, so the file must hold at least 597 bytes.
    uint64_t end = header_.headerLength + uint64_t{header_.recordCount} * header_.recordLength;
    if (header_.recordCount > kMaxRecordCount || end > static_cast<uint64_t>(size)) {
        return sink_.report(kErrNotDataFile, path, "record count beyond the end of the file");
    }
    count_ = header_.recordCount;
    computeBlank();
    // Until a record is read, the current record is the blank one, and there is one empty memo
    // slot per field.
    record_ = blank_;
    memos_.assign(header_.fields.size(), MemoSlot{});
    return hasMemoField(header_.fields) ? openMemo(opener) : kSuccess;
}

int Table::openMemo(const FileOpener& opener) {
    MemoKind kind = memoKindOf(header_.version);
    // A version byte that names no memo kind still has its memo fields, so a .fpt file is looked
    // for in any case of the extension.
    if (kind == MemoKind::kNone) kind = MemoKind::kFpt;
    auto found = findCompanion(base_, kind == MemoKind::kDbt ? ".dbt" : ".fpt");
    if (!found) return sink_.report(kErrOpening, base_.string() + ".fpt", "memo file missing");
    memoPath_ = *found;
    OpenResult opened =
        opener(memoPath_, options_.readOnly ? OpenMode::kReadOnly : OpenMode::kReadWrite,
               options_.exclusive ? ShareMode::kExclusive : ShareMode::kShared);
    if (!opened.file) return sink_.report(openErrorCode(opened.error), memoPath_.string());
    memoFile_ = std::make_unique<MemoFile>(std::move(opened.file), kind, options_.exclusive);
    if (int rc = memoFile_->load(); rc != kSuccess) {
        return sink_.report(rc, memoPath_.string(), "not a memo file");
    }
    return kSuccess;
}

// Writes the header, the field descriptors and an end-of-file byte, but no records. The memo file
// that goes with a memo field is always a lower-case .fpt, set up with the default block size.
int Table::create(const fs::path& dbf, const fs::path& base, std::vector<FieldDesc> fields,
                  const FileOpener& opener, ErrorSink& sink) {
    DbfHeader h;
    bool memo = hasMemoField(fields);
    h.version = memo ? kVersionFptMemo : kVersionNoMemo;
    // With n fields the header length is kDbfHeaderSize + n × kDbfDescriptorSize + 1: one byte
    // beyond the descriptors.
    h.headerLength = static_cast<uint16_t>(kDbfHeaderSize + kDbfDescriptorSize * fields.size() + 1);
    h.recordLength = static_cast<uint16_t>(layOutFields(fields));
    h.fields = std::move(fields);
    stampToday(h);
    std::vector<std::byte> bytes = serializeHeader(h);
    bytes.push_back(kEndOfFile);

    OpenResult opened = opener(dbf, OpenMode::kCreate, ShareMode::kExclusive);
    if (!opened.file) return sink.report(kErrCreating, dbf.string(), std::strerror(opened.error));
    if (!opened.file->writeAt(0, bytes)) return sink.report(kErrWriting, dbf.string());
    if (!memo) return kSuccess;
    fs::path memoPath = base;
    memoPath += ".fpt";
    OpenResult memoOpened = opener(memoPath, OpenMode::kCreate, ShareMode::kExclusive);
    if (!memoOpened.file) {
        return sink.report(kErrMemoCreate, memoPath.string(), std::strerror(memoOpened.error));
    }
    MemoFile memoFile(std::move(memoOpened.file), MemoKind::kFpt, true);
    if (memoFile.initialize(kFptDefaultBlockSize) != kSuccess) {
        return sink.report(kErrMemoCreate, memoPath.string());
    }
    return kSuccess;
}

int Table::close() {
    // After a first close file_ is empty, so the destructor's close does nothing.
    if (!file_) return kSuccess;
    // unlock flushes the current record, memos, batched appends and observers before it releases
    // every lock.
    int rc = unlock();
    observers_.clear();
    memoFile_.reset();
    locks_.reset();
    blockCache_ = nullptr;
    file_.reset();
    return rc;
}

// Writes only the flags byte. writeHeader later copies back just the date and the count into the
// bytes it reads, so the bit written here survives. A second call finds the bit already set and
// writes nothing.
int Table::markStructuralIndex() {
    if ((header_.flags & kFlagStructuralIndex) != 0) return kSuccess;
    header_.flags |= kFlagStructuralIndex;
    const std::byte flags{header_.flags};
    if (!file_->writeAt(kDbfOffFlags, std::span(&flags, 1))) {
        return sink_.report(kErrWriting, dbfPath_.string(), "table flags");
    }
    return kSuccess;
}

}  // namespace xbase
