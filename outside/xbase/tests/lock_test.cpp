// Sharing a table between table objects and processes: record, lock-all and append locks.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <set>
#include <thread>

#include "xbase_fixture.h"

namespace xbase::test {
namespace {

// Each test starts from a closed table "shared" of three records whose N is 1, 2 and 3, so every
// open reads it afresh from the file.
class LockTest : public XbaseTest {
protected:
    void SetUp() override {
        XbaseTest::SetUp();
        DATA4* t = create("shared", {"N N 8"});
        ASSERT_NE(t, nullptr);
        for (long i = 1; i <= 3; ++i) {
            ASSERT_EQ(d4appendBlank(t), 0);
            f4assignLong(d4field(t, "N"), i);
        }
        ASSERT_EQ(d4close(t), 0);
    }

    DATA4* open() { return d4open(&cb_, path("shared").c_str()); }
};

// Runs body in a child process with a context of its own; the child stops after body and
// waits until release() lets it end (so its locks stay held until then).
class Child {
public:
    // Two pipes order the processes. The parent blocks on ready until the child reports whether
    // body succeeded. The child blocks on go until the parent closes the write end, which its read
    // sees as end of file.
    template <typename Body>
    Child(const std::string& table, Body body) {
        int ready[2], go[2];
        EXPECT_EQ(::pipe(ready), 0);
        EXPECT_EQ(::pipe(go), 0);
        pid_ = ::fork();
        // The child opens the table through a context of its own and leaves with _exit, which
        // skips the exit handlers inherited from the parent.
        if (pid_ == 0) {
            ::close(go[1]);
            CODE4 cb;
            code4initLow(&cb, nullptr, 0, 0);
            DATA4* t = d4open(&cb, table.c_str());
            char ok = t != nullptr && body(t) ? 'y' : 'n';
            (void)!::write(ready[1], &ok, 1);
            (void)!::read(go[0], &ok, 1);
            code4initUndo(&cb);
            ::_exit(0);
        }
        char ok = 0;
        EXPECT_EQ(::read(ready[0], &ok, 1), 1);
        EXPECT_EQ(ok, 'y');
        ::close(ready[0]);
        ::close(ready[1]);
        ::close(go[0]);
        // Only go's write end is kept; closing it in release is what lets the child finish.
        release_ = go[1];
    }
    ~Child() { release(); }

    // Waiting for the child's exit means its locks are gone when release returns. Resetting pid_
    // keeps the destructor from waiting a second time.
    void release() {
        if (pid_ <= 0) return;
        ::close(release_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
};

TEST_F(LockTest, RecordLockHeldByAnotherProcessFailsAtOnce) {
    Child child(path("shared"), [](DATA4* t) { return d4lockInternal(t, 3, 1, kLockWrite) == 0; });
    DATA4* t = open();
    // A record held by another process gives kLocked at once rather than a wait.
    EXPECT_EQ(d4lockInternal(t, 3, 1, kLockWrite), kLocked);
    EXPECT_EQ(d4goLow2(t, 3, 1, 1), kLocked);
    // Record 2 is free, but lock-all must fail because record 3 is held.
    EXPECT_EQ(d4lockInternal(t, 2, 1, kLockWrite), 0);
    EXPECT_EQ(d4lockAllInternal(t, kLockWrite), kLocked);
    // A record changed without its lock cannot be written while another holds it.
    ASSERT_EQ(d4goLow2(t, 3, 1, 0), 0);
    f4assignLong(d4field(t, "N"), 99);
    // Record 3 was changed without its lock while the child holds it, so the flush reports
    // kErrLocking.
    EXPECT_EQ(d4flush(t), kErrLocking);
    child.release();
    EXPECT_EQ(d4lockInternal(t, 3, 1, kLockWrite), 0);
    EXPECT_EQ(d4lockAllInternal(t, kLockWrite), 0);
}

// Two DATA4 objects on one file in one process conflict over locks just as two processes do.
TEST_F(LockTest, TwoTableObjectsOfOneProcessExcludeEachOther) {
    DATA4* a = open();
    DATA4* b = open();
    ASSERT_EQ(d4lockInternal(a, 2, 1, kLockWrite), 0);
    EXPECT_EQ(d4lockInternal(b, 2, 1, kLockWrite), kLocked);
    EXPECT_EQ(d4lockAllInternal(b, kLockWrite), kLocked);
    EXPECT_EQ(d4lockInternal(b, 1, 1, kLockWrite), 0);
    ASSERT_EQ(d4unlock(a), 0);
    // Passing 0 instead of 1 takes record 2 while dropping b's lock on record 1.
    EXPECT_EQ(d4lockInternal(b, 2, 0, kLockWrite), 0);
    EXPECT_EQ(d4lockInternal(a, 1, 1, kLockWrite), 0);  // b let go of 1 when it locked 2 alone
    // code4unlock drops the locks of every table object in the context, b's included, so a's
    // lock-all can succeed.
    ASSERT_EQ(code4unlock(&cb_), 0);
    ASSERT_EQ(d4lockAllInternal(a, kLockWrite), 0);
    EXPECT_EQ(d4lockInternal(b, 3, 1, kLockWrite), kLocked);
    d4close(a);  // closing one object gives up its locks, not the other's
    EXPECT_EQ(d4lockInternal(b, 3, 1, kLockWrite), 0);
}

// a reads record 1 (N 1) before b appends record 4 and changes record 1 to 100.
TEST_F(LockTest, CountAndRecordsAreRereadWhenLocked) {
    DATA4* a = open();
    DATA4* b = open();
    ASSERT_EQ(d4top(a), 0);
    ASSERT_EQ(d4appendBlank(b), 0);
    f4assignLong(d4field(b, "N"), 4);
    ASSERT_EQ(d4goLow2(b, 1, 1, 1), 0);
    f4assignLong(d4field(b, "N"), 100);
    ASSERT_EQ(d4unlock(b), 0);

    EXPECT_EQ(f4long(d4field(a, "N")), 1);  // read before the change
    // The count already includes b's append even though a holds no lock.
    EXPECT_EQ(d4recCountDo2(a), 4);
    // Locking record 1 rereads it, so the change to 100 becomes visible.
    ASSERT_EQ(d4lockInternal(a, 1, 1, kLockWrite), 0);
    EXPECT_EQ(f4long(d4field(a, "N")), 100);
    ASSERT_EQ(d4bottom(a), 0);
    EXPECT_EQ(f4long(d4field(a, "N")), 4);
}

// a reads 20 memos in one pass while b rewrites the memo of a record ahead of a. A record lock, a
// lock-all and a new pass from the top must each make a read the new text "new" and not an earlier
// copy.
TEST_F(LockTest, MemosReadAheadAreReadAfreshAfterALockAndInANewPass) {
    DATA4* a = create("notes", {"NOTE M"});
    ASSERT_NE(a, nullptr);
    for (int i = 1; i <= 20; ++i) {
        ASSERT_EQ(d4appendBlank(a), 0);
        std::string text = "note " + std::to_string(i);
        f4memoAssignN(d4field(a, "NOTE"), text.data(), static_cast<unsigned>(text.size()));
    }
    ASSERT_EQ(d4unlock(a), 0);
    DATA4* b = d4open(&cb_, path("notes").c_str());
    ASSERT_NE(b, nullptr);
    // b rewrites a memo in its own blocks, ahead of a in a pass whose memos a reads ahead.
    auto rewrite = [&](long rec) {
        ASSERT_EQ(d4goLow2(b, rec, 1, 0), 0);
        f4memoAssignN(d4field(b, "NOTE"), "new", 3);
        ASSERT_EQ(d4unlock(b), 0);
    };
    auto next = [&] {
        EXPECT_EQ(d4skip(a, 1), 0);
        return fieldText(a, "NOTE");
    };
    ASSERT_EQ(d4top(a), 0);
    EXPECT_EQ(fieldText(a, "NOTE"), "note 1");
    rewrite(3);
    ASSERT_EQ(d4lockInternal(a, 3, 1, kLockWrite), 0);
    EXPECT_EQ(next(), "note 2");
    EXPECT_EQ(next(), "new");

    EXPECT_EQ(next(), "note 4");
    rewrite(6);
    ASSERT_EQ(d4lockAllInternal(a, kLockWrite), 0);
    EXPECT_EQ(next(), "note 5");
    EXPECT_EQ(next(), "new");
    ASSERT_EQ(d4unlock(a), 0);

    // After the unlock, record 9 is rewritten; the new pass (top, then skip 7 to record 8, then
    // next to 9) must read it afresh.
    EXPECT_EQ(next(), "note 7");
    rewrite(9);
    ASSERT_EQ(d4top(a), 0);
    ASSERT_EQ(d4skip(a, 7), 0);
    EXPECT_EQ(next(), "new");
}

// Each process appends 300 records, numbered from 1000 and from 5000, and unlocks after each so
// the other can append in between.
TEST_F(LockTest, AppendsOfTwoProcessesGetDistinctRecords) {
    constexpr long kEach = 300;
    auto appendRange = [](DATA4* t, long first) {
        for (long i = 0; i < kEach; ++i) {
            if (d4appendBlank(t) != 0) return false;
            f4assignLong(d4field(t, "N"), first + i);
            if (d4unlock(t) != 0) return false;
        }
        return true;
    };
    pid_t pid = ::fork();
    if (pid == 0) {
        CODE4 cb;
        code4initLow(&cb, nullptr, 0, 0);
        DATA4* t = d4open(&cb, path("shared").c_str());
        bool ok = t != nullptr && appendRange(t, 1000);
        code4initUndo(&cb);
        ::_exit(ok ? 0 : 1);
    }
    DATA4* t = open();
    EXPECT_TRUE(appendRange(t, 5000));
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_EQ(status, 0);

    // 3 + 2*300 = 603 records with 603 distinct N values show that no append overwrote another's
    // record.
    EXPECT_EQ(d4recCountDo2(t), 3 + 2 * kEach);
    std::set<long> seen;
    for (int rc = d4top(t); rc == 0; rc = d4skip(t, 1)) seen.insert(f4long(d4field(t, "N")));
    EXPECT_EQ(seen.size(), static_cast<size_t>(3 + 2 * kEach));
    EXPECT_TRUE(seen.contains(1000 + kEach - 1) && seen.contains(5000 + kEach - 1));
}

TEST_F(LockTest, AppendsUnderLockAllReachTheFileOnUnlock) {
    DATA4* writer = open();
    DATA4* reader = open();
    // With the lock-all held, 5000 appends give 5003 records. Record 4000 is append number 3997
    // (index 3996), because records 1 to 3 were already there.
    ASSERT_EQ(d4lockAllInternal(writer, kLockWrite), 0);
    for (long i = 0; i < 5000; ++i) {
        ASSERT_EQ(d4appendBlank(writer), 0);
        f4assignLong(d4field(writer, "N"), i);
    }
    EXPECT_EQ(d4recCountDo2(writer), 5003);
    ASSERT_EQ(d4goLow2(writer, 4000, 1, 0), 0);
    EXPECT_EQ(f4long(d4field(writer, "N")), 3996);
    // Until the writer unlocks, a second object cannot take lock-all; afterwards it sees all 5003
    // records, the last with N 4999.
    EXPECT_EQ(d4lockAllInternal(reader, kLockWrite), kLocked);
    ASSERT_EQ(d4unlock(writer), 0);
    EXPECT_EQ(d4recCountDo2(reader), 5003);
    ASSERT_EQ(d4bottom(reader), 0);
    EXPECT_EQ(f4long(d4field(reader, "N")), 4999);
}

// The writer changes record 2 without locking it first. With auto-unlock on, the lock taken for
// the flush is dropped right after it, so other can lock at once; with it off, the lock stays
// until code4unlock. Either way other then reads the new value, 20 or 21.
TEST_F(LockTest, AutoUnlockDropsALockTakenOnlyToWrite) {
    for (int autoUnlock : {0, 1}) {
        code4unlockAutoSetDo(&cb_, autoUnlock);
        DATA4* writer = open();
        DATA4* other = open();
        ASSERT_EQ(d4goLow2(other, 2, 1, 0), 0);
        ASSERT_EQ(d4goLow2(writer, 2, 1, 0), 0);
        f4assignLong(d4field(writer, "N"), 20 + autoUnlock);
        ASSERT_EQ(d4flush(writer), 0);
        EXPECT_EQ(d4lockInternal(other, 2, 1, kLockWrite), autoUnlock ? 0 : kLocked);
        ASSERT_EQ(code4unlock(&cb_), 0);
        EXPECT_EQ(d4lockInternal(other, 2, 1, kLockWrite), 0);
        EXPECT_EQ(f4long(d4field(other, "N")), 20 + autoUnlock);
        // Closing every table of the context lets the second round start without objects from the
        // first.
        code4close(&cb_);
    }
}

// An exclusive open shuts out any later open, and it also fails while a shared open is held.
TEST_F(LockTest, ExclusiveOpenKeepsOthersOut) {
    cb_.accessMode = kAccessExclusive;
    DATA4* t = open();
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(cb_.errorCode, kErrAccess);
    d4close(t);
    cb_.accessMode = kAccessShared;
    t = open();
    ASSERT_NE(t, nullptr);
    cb_.accessMode = kAccessExclusive;
    EXPECT_EQ(open(), nullptr);
}

// Another program's lock-all covers the byte of the next record: the append waits for it
// instead of failing at once.
TEST_F(LockTest, AppendWaitsWhileAnotherProcessHoldsLockAll) {
    // The releaser thread frees the holder after 300 ms. The append must wait out the lock-all and
    // then succeed, leaving 4 records after reopening.
    Child holder(path("shared"), [](DATA4* t) { return d4lockAllInternal(t, kLockWrite) == 0; });
    DATA4* t = open();
    ASSERT_NE(t, nullptr);
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        holder.release();
    });
    EXPECT_EQ(d4appendBlank(t), 0);
    releaser.join();
    f4assignLong(d4field(t, "N"), 4);
    ASSERT_EQ(d4close(t), 0);
    t = open();
    EXPECT_EQ(d4recCountDo2(t), 4);
}

// A rebuild holds the table alone: an open of another process waits for it and then finds the
// new table, so its append lands there; a rebuild that others keep waiting gives up and leaves
// the table as it was.
TEST_F(LockTest, RebuildHoldsTheTableAloneAndOthersWaitForIt) {
    DATA4* old = d4openRebuild(&cb_, path("shared").c_str(), 1000);
    ASSERT_NE(old, nullptr);
    // The child's ok requires the field EXTRA, which only the rebuilt table has, so the append can
    // pass only if the open waited for the replacement.
    const pid_t appender = ::fork();
    if (appender == 0) {
        CODE4 cb;
        code4initLow(&cb, nullptr, 0, 0);
        DATA4* t = d4open(&cb, path("shared").c_str());
        const bool ok = t != nullptr && d4fieldNumber(t, "EXTRA") > 0 && d4appendBlank(t) == 0 &&
                        f4assignLong(d4field(t, "N"), 99) == 0 && d4close(t) == 0;
        code4initUndo(&cb);
        ::_exit(ok ? 0 : 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the appender is waiting
    Field4info fields(cb_);
    fields.add("N", 'N', 8);
    fields.add("EXTRA", 'C', 2);
    // The new table is built under a separate name, and each old N is copied into it.
    DATA4* built = d4create(&cb_, path(".shared~new").c_str(), fields.fields(), nullptr);
    ASSERT_NE(built, nullptr);
    for (int rc = d4top(old); rc == 0; rc = d4skip(old, 1)) {
        ASSERT_EQ(d4appendBlank(built), 0);
        f4assignField(d4field(built, "N"), d4field(old, "N"));
    }
    ASSERT_EQ(d4close(built), 0);
    // code4replaceTable puts the built file in place of shared.dbf; the waiting opener then finds
    // the new table.
    ASSERT_EQ(
        code4replaceTable(&cb_, old, path(".shared~new.dbf").c_str(), path("shared.dbf").c_str()),
        0);
    int status = -1;
    ASSERT_EQ(::waitpid(appender, &status, 0), appender);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    DATA4* t = open();
    ASSERT_NE(t, nullptr);
    std::vector<long> values;
    for (int rc = d4top(t); rc == 0; rc = d4skip(t, 1)) values.push_back(f4long(d4field(t, "N")));
    // The three copied values come first, then the child's 99 appended to the new table.
    EXPECT_EQ(values, (std::vector<long>{1, 2, 3, 99}));
    EXPECT_FALSE(std::filesystem::exists(path("shared.~replace")));

    // A child keeps the table open, so the rebuild open cannot hold it alone: it returns nullptr
    // with kErrAccess and leaves the table as it was.
    Child user(path("shared"), [](DATA4*) { return true; });
    EXPECT_EQ(d4openRebuild(&cb_, path("shared").c_str(), 200), nullptr);
    EXPECT_EQ(error4code(&cb_), kErrAccess);
    // The expected failure's code is cleared and the recorded errors are taken, so neither is left
    // pending after the test.
    error4set(&cb_, 0);
    d4close(t);
    takeErrors();
}

}  // namespace
}  // namespace xbase::test
