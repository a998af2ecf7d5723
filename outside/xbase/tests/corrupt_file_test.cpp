// Damaged tables and failing I/O give error codes, never a crash or a read outside the file.
#include <gtest/gtest.h>

#include <filesystem>

#include "api_context.h"
#include "xbase_fixture.h"

namespace xbase::test {
namespace {

// Each test starts from a freshly written two-record "good" table, NAME "one" and "two" with the
// same text as memo, and keeps its data and memo bytes so each case damages a copy of them.
class CorruptFileTest : public XbaseTest {
protected:
    void SetUp() override {
        XbaseTest::SetUp();
        DATA4* t = create("good", {"NAME C 10", "NOTE M"});
        ASSERT_NE(t, nullptr);
        for (const char* name : {"one", "two"}) {
            ASSERT_EQ(d4appendBlank(t), 0);
            f4assign(d4field(t, "NAME"), name);
            f4memoAssignN(d4field(t, "NOTE"), name, 3);
        }
        ASSERT_EQ(d4close(t), 0);
        dbf_ = readFile(path("good.dbf"));
        fpt_ = readFile(path("good.fpt"));
    }

    // A 32-byte fixed header, one 32-byte descriptor for each of the two fields and a one-byte
    // terminator: 97 bytes.
    static constexpr size_t kHeaderLength = 32 + 2 * 32 + 1;
    // The deletion byte, 10 bytes of NAME and the 10-byte memo block reference: 21.
    static constexpr size_t kRecordLength = 21;
    std::string dbf_, fpt_;
};

// Overwrites with.size() bytes at offset, so the length stays the same; bytes is taken by value,
// so dbf_ and fpt_ stay intact for the next case.
std::string patched(std::string bytes, size_t offset, const std::string& with) {
    bytes.replace(offset, with.size(), with);
    return bytes;
}

TEST_F(CorruptFileTest, DamagedHeadersAreNotDataFiles) {
    // Records start right after the header, so the cut case keeps the first record and 5 bytes of
    // the second: 97 + 21 + 5 = 123 bytes.
    const size_t records = kHeaderLength;
    // Offsets follow the dBASE header: record count at 4 (four bytes, little-endian), header
    // length at 8 and record length at 10 (two bytes each), the terminator at 96 after both
    // descriptors, and a descriptor's length byte 16 into it; for example "\x30\x00" declares
    // 48-byte records against the real 21.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated header", dbf_.substr(0, 20)},
        {"empty file", ""},
        {"unknown version", patched(dbf_, 0, "\x43")},
        {"header length beyond the file", patched(dbf_, 8, std::string("\xFF\x7F", 2))},
        {"header length inside the fixed header", patched(dbf_, 8, std::string("\x10\x00", 2))},
        {"no descriptor terminator", patched(dbf_, 96, " ")},
        {"record length differs", patched(dbf_, 10, std::string("\x30\x00", 2))},
        {"record count beyond the file", patched(dbf_, 4, std::string("\xE8\x03\x00\x00", 4))},
        {"huge record count", patched(dbf_, 4, "\xFF\xFF\xFF\xFF")},
        {"last record cut", dbf_.substr(0, records + kRecordLength + 5)},
        {"field of length zero", patched(dbf_, 32 + 16, std::string(1, '\0'))},
    };
    for (const Case& c : cases) {
        writeFile(path("bad.dbf"), c.bytes);
        // The memo file is copied good each time, so the damaged header is the only reason the
        // open can fail.
        std::filesystem::copy_file(path("good.fpt"), path("bad.fpt"),
                                   std::filesystem::copy_options::overwrite_existing);
        EXPECT_EQ(d4open(&cb_, path("bad").c_str()), nullptr) << c.what;
        std::vector<Reported> errors = takeErrors();
        // Exactly one error per case, and it must be the not-a-data-file code whatever the damage.
        ASSERT_EQ(errors.size(), 1u) << c.what;
        EXPECT_EQ(errors[0].code, kErrNotDataFile) << c.what;
    }
}

TEST_F(CorruptFileTest, BadMemoReferencesReadAsEmptyAndAreReported) {
    // The first record's memo reference: header, deletion byte, then the 10-byte NAME, so byte
    // 108.
    const size_t noteOfFirst = kHeaderLength + 1 + 10;
    // The first three cases spoil that 10-character block reference; the last two spoil the length
    // word of the first memo's block, the second after padding the memo file with 4096 zero bytes
    // so the file is longer than one read.
    struct Case {
        const char* what;
        std::string dbf, fpt;
    } cases[] = {
        {"block beyond the memo file", patched(dbf_, noteOfFirst, "     99999"), fpt_},
        {"block number not a number", patched(dbf_, noteOfFirst, "   12abc  "), fpt_},
        {"block number beyond 32 bits", patched(dbf_, noteOfFirst, "9999999999"), fpt_},
        {"memo length beyond the file", dbf_, patched(fpt_, 8 * 64 + 4, "\x7F\xFF\xFF\xFF")},
        {"memo length beyond a file longer than one read", dbf_,
         patched(fpt_ + std::string(4096, '\0'), 8 * 64 + 4, "\xFF\xFF\xFF\xF0")},
    };
    for (const Case& c : cases) {
        writeFile(path("bad.dbf"), c.dbf);
        writeFile(path("bad.fpt"), c.fpt);
        DATA4* t = d4open(&cb_, path("bad").c_str());
        ASSERT_NE(t, nullptr) << c.what;
        // Read in a pass (through the read-ahead window) and on its own.
        for (auto position :
             {+[](DATA4* d) { return d4top(d); }, +[](DATA4* d) { return d4goLow2(d, 1, 1, 0); }}) {
            // Both positioners are plain function pointers (unary + on captureless lambdas), so
            // they share one type in the list.
            ASSERT_EQ(position(t), 0);
            EXPECT_EQ(f4memoLen(d4field(t, "NOTE")), 0u) << c.what;
            EXPECT_EQ(cb_.errorCode, kErrMemoCorrupt) << c.what;
            // Clearing the code lets the second way of positioning show its own report.
            error4set(&cb_, 0);
        }
        // The second record's memo still reads, so the damage stays with the record that refers to
        // it.
        ASSERT_EQ(d4top(t), 0);
        ASSERT_EQ(d4skip(t, 1), 0);
        EXPECT_EQ(fieldText(t, "NOTE"), "two") << c.what;
        d4close(t);
        // The code is reset and the reports taken so the next case, which overwrites bad.dbf and
        // bad.fpt, starts clean.
        error4set(&cb_, 0);
        takeErrors();
    }
}

TEST_F(CorruptFileTest, MissingOrDamagedMemoFileFailsTheOpen) {
    // Only the data file is written, with no bad.fpt beside it, so the table with a memo field
    // cannot open.
    writeFile(path("bad.dbf"), dbf_);
    EXPECT_EQ(d4open(&cb_, path("bad").c_str()), nullptr);
    EXPECT_EQ(cb_.errorCode, kErrOpening);
    // A memo file of 6 bytes is present, and is reported as corrupt rather than missing.
    writeFile(path("bad.fpt"), fpt_.substr(0, 6));
    EXPECT_EQ(d4open(&cb_, path("bad").c_str()), nullptr);
    EXPECT_EQ(cb_.errorCode, kErrMemoCorrupt);
}

TEST_F(CorruptFileTest, FileCutWhileOpenGivesReadErrors) {
    DATA4* t = d4open(&cb_, path("good").c_str());
    ASSERT_NE(t, nullptr);
    // The open handle keeps the header's count of 2 while the file now holds one record.
    std::filesystem::resize_file(path("good.dbf"), kHeaderLength + kRecordLength);
    EXPECT_EQ(d4goLow2(t, 2, 1, 0), kErrReading);
    // The failed read leaves the field buffer blank: 10 spaces.
    EXPECT_EQ(fieldText(t, "NAME"), "          ");
    EXPECT_EQ(d4recCountDo2(t), kErrReading);  // the header still says 2
}

// A file whose reads come back short or whose writes fail, switched on by the test.
class FaultyFile final : public File {
public:
    FaultyFile(std::unique_ptr<File> inner, bool& shortReads, bool& failWrites)
        : inner_(std::move(inner)), shortReads_(shortReads), failWrites_(failWrites) {}
    long long readAt(uint64_t offset, std::span<std::byte> buffer) override {
        // Halves any read of more than one byte, so a 4096-byte read gets at most 2048; a one-byte
        // read passes whole.
        if (shortReads_ && buffer.size() > 1) buffer = buffer.first(buffer.size() / 2);
        return inner_->readAt(offset, buffer);
    }
    bool writeAt(uint64_t offset, std::span<const std::byte> bytes) override {
        // While failing, the inner file is never called, so nothing reaches the disk.
        return !failWrites_ && inner_->writeAt(offset, bytes);
    }
    long long size() override { return inner_->size(); }
    bool truncate(uint64_t length) override { return inner_->truncate(length); }
    bool tryLock(uint64_t offset, uint64_t length, LockKind kind) override {
        return inner_->tryLock(offset, length, kind);
    }
    void unlock(uint64_t offset, uint64_t length) override { inner_->unlock(offset, length); }

private:
    std::unique_ptr<File> inner_;
    // Bound to the test's flags, so switching them changes files already open; the flags must
    // outlive every file.
    bool& shortReads_;
    bool& failWrites_;
};

TEST_F(CorruptFileTest, FailedWritesAndShortReadsAreReported) {
    bool shortReads = false, failWrites = false;
    // Every file the engine opens from here on is wrapped.
    cb_.context->setOpener([&](const std::filesystem::path& p, OpenMode mode, ShareMode share) {
        OpenResult result = openPosixFile(p, mode, share);
        if (result.file) {
            result.file =
                std::make_unique<FaultyFile>(std::move(result.file), shortReads, failWrites);
        }
        return result;
    });
    DATA4* t = d4open(&cb_, path("good").c_str());
    ASSERT_NE(t, nullptr);
    failWrites = true;
    EXPECT_EQ(d4appendBlank(t), kErrWriting);
    ASSERT_EQ(d4top(t), 0);
    f4memoAssignN(d4field(t, "NOTE"), "changed", 7);
    EXPECT_EQ(d4flush(t), kErrWriting);
    failWrites = false;
    shortReads = true;
    EXPECT_EQ(d4goLow2(t, 2, 1, 0), kErrReading);
    // A second open of the same table fails too while reads come back short.
    EXPECT_EQ(d4open(&cb_, path("good").c_str()), nullptr);
    shortReads = false;
    d4close(t);

    // Reopened with no faults, the table still has two records and its old note: neither the
    // failed append nor the failed memo write reached the files, though writes worked again at the
    // close.
    t = d4open(&cb_, path("good").c_str());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(d4recCountDo2(t), 2);
    ASSERT_EQ(d4top(t), 0);
    EXPECT_EQ(fieldText(t, "NOTE"), "one");
}

}  // namespace
}  // namespace xbase::test
