// One opened DBF table: its file, memo file and locks, the current record and its position.
//
// Position: recNo() is 0 before the first positioning, 1..count on a record, count + 1 at end of
// file (eof() true, the record buffer blank). A changed record (markChanged) is written when the
// position moves, on flush, on unlock and on close.
//
// Freshness: the record count and a record read after a lock was taken come from the file. Other
// processes may append at any time, so the count is re-read whenever it matters unless this
// table holds the whole file (exclusive open or lock all); then appends are collected in memory
// and written as one block on flush, unlock, close or when the block is full.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "dbf_layout.h"
#include "error_sink.h"
#include "file_io.h"
#include "lock_manager.h"
#include "memo_file.h"
#include "record_observer.h"

namespace xbase {

class BlockCacheFile;

struct TableOptions {
    bool readOnly = false;
    bool exclusive = false;
    bool autoUnlock = false;  // a lock taken only to write a record is dropped after the write
    bool rebuild = false;     // with exclusive, for a rebuild: others' opens wait until it ends
};

class Table {
public:
    // Opens path.dbf (and its memo file); gives an error code and reports it, except a missing
    // data file, which is kErrFileFind without a report.
    static int open(const std::filesystem::path& dbf, const std::filesystem::path& base,
                    const TableOptions& options, const FileOpener& opener, ErrorSink& sink,
                    std::unique_ptr<Table>& out);
    // Writes a new empty table (and memo file when a field is a memo) with these fields.
    static int create(const std::filesystem::path& dbf, const std::filesystem::path& base,
                      std::vector<FieldDesc> fields, const FileOpener& opener, ErrorSink& sink);

    // Use open(); public only for make_unique.
    Table(std::filesystem::path dbf, std::filesystem::path base, TableOptions options,
          ErrorSink& sink);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    // Writes pending changes; gives the first error.
    int flush();
    int close();

    const std::filesystem::path& dbfPath() const { return dbfPath_; }
    const std::filesystem::path& memoPath() const { return memoPath_; }
    const std::vector<FieldDesc>& fields() const { return header_.fields; }
    const DbfHeader& header() const { return header_; }
    size_t recordLength() const { return header_.recordLength; }
    bool readOnly() const { return options_.readOnly; }

    // Record count, re-read from the file unless this table holds the whole file.
    int recordCount(uint32_t& count);
    uint32_t recNo() const { return recNo_; }
    bool eof() const { return eof_; }

    // Positioning: kSuccess, kEof, kBof, kEntry (no such record) or an error code.
    int go(uint32_t recNo);
    int top();
    int bottom();
    int skip(long count);

    // The record buffer; the pointer stays valid as long as the table is open.
    char* record() { return record_.data(); }
    std::span<char> fieldBytes(size_t index);
    void markChanged(bool changed) { changed_ = changed; }
    bool changed() const { return changed_; }
    void blank();
    void setDeleted(bool deleted);
    bool deleted() const { return record_[0] == kDeletedMark; }
    // Appends a blank record and makes it current; it stays locked until unlock.
    int appendBlank();

    // Memo contents of field index for the current record (NUL-terminated, may hold NULs).
    int memo(size_t index, std::string*& text);
    // Replaces the memo; written with the record.
    int setMemo(size_t index, std::string_view text);
    // The memo buffer was changed in place (after memo()); written with the record.
    void memoChanged(size_t index);

    int lockRecord(uint32_t recNo, bool keepOthers, LockKind kind);
    int lockAll(LockKind kind);
    int unlock();

    void addObserver(std::unique_ptr<RecordObserver> observer);
    void removeObserver(const RecordObserver* observer);
    // Writes the current record when it holds changes (index order needs its keys settled).
    int writeChanges() { return writeCurrent(); }
    // Leaves the record for the end-of-file position; gives kEof.
    int goEof();
    // Marks the table as having its production index (header flag 0x01), so it opens with it.
    int markStructuralIndex();
    // Drops the read-ahead block, the cached file blocks and the memo cache.
    void freeBlocks();

private:
    struct MemoSlot {
        bool loaded = false;
        bool changed = false;
        uint32_t block = 0;  // the reference the text was read from
        std::string text;
    };

    int load(const FileOpener& opener);
    int openMemo(const FileOpener& opener);

    bool countTrusted() const { return locks_->holdsAll() || locks_->holdsHeader(); }
    int refreshCount();
    int loadCount();
    bool waitForLockHeader();
    // The current record again from the file, unless it holds unwritten changes.
    int rereadCurrent();
    // The record as stored (or waiting in the append block), into out.
    int readStored(uint32_t recNo, std::span<char> out);
    // Into the record buffer; sequential reads go through the read-ahead block.
    int readRecord(uint32_t recNo, bool sequential);
    // Copies the record into the record buffer when the read-ahead block holds it.
    bool takeReadAhead(uint32_t recNo);
    int writeCurrent();
    int keyUnwrittenAppend();
    int recordWritten(bool stored);
    int writeMemos();
    // Writes the memos the memo file holds back, before the records that point to them.
    int flushMemos();
    int putRecord(uint32_t recNo, std::span<const char> bytes);
    int writeHeader();
    int flushAppends();
    int appendBatched();
    int appendShared();
    // Makes the blank record just appended as recNo the current one.
    void enterAppended(uint32_t recNo);
    void setEof();
    // Before top or bottom: writes the current record and counts afresh; kEof when empty.
    int leaveForEnd();
    void resetMemos();
    // The read-ahead fill the current record came from, 0 when it came straight from the file.
    uint64_t memoPass() const;
    void computeBlank();
    void restoreBlank();  // in place, so record() never moves
    uint64_t recordOffset(uint32_t recNo) const;

    std::filesystem::path dbfPath_;
    std::filesystem::path base_;
    std::filesystem::path memoPath_;
    TableOptions options_;
    ErrorSink& sink_;
    std::unique_ptr<File> file_;
    BlockCacheFile* blockCache_ = nullptr;  // file_ itself in exclusive use
    std::unique_ptr<MemoFile> memoFile_;
    std::unique_ptr<LockManager> locks_;
    std::vector<std::unique_ptr<RecordObserver>> observers_;
    DbfHeader header_;
    uint32_t count_ = 0;

    uint32_t recNo_ = 0;
    bool eof_ = false;
    bool changed_ = false;
    bool freshAppend_ = false;  // current record appended and not yet passed to the observers
    std::vector<char> record_;
    std::vector<char> blank_;   // a blank record of this table
    std::vector<char> stored_;  // the record as stored, for the observers of a write
    std::vector<MemoSlot> memos_;
    bool memosInUse_ = false;  // a slot may hold something to reset

    std::vector<char> readAhead_;  // records raFirst_ .. raFirst_ + raCount_ - 1
    uint32_t raFirst_ = 0;
    uint32_t raCount_ = 0;
    uint64_t raFills_ = 0;  // counts the fills, so that memos read ahead never predate a record
    std::vector<char> pending_;  // appended records pendingFirst_ .. count_, not yet on disk
    uint32_t pendingFirst_ = 0;
};

}  // namespace xbase
