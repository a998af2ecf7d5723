// Two processes share one table: one appends under locks while the other walks a filtered tag
// and changes each record so that it leaves the tag. Nothing may be lost or seen twice, and the
// index must be sound afterwards.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <vector>

#include "krptable_fixture.h"

namespace {

constexpr long kEvents = 300;

// The appender: events 1..kEvents, their time levels spread so that new ones also land before
// the walker's position. Ends with 0 when every append succeeded.
[[noreturn]] void AppendEvents(const std::string& strDir) {
    KrpBase base;
    if (!base.Open("APPENDER", strDir.c_str(), false, false)) _exit(2);
    EventTable table(&base);
    for (long n = 1; n <= kEvents; ++n) {
        table._rec.Fill(n);
        table._rec._lTimeLevel = (n * 7) % 5;
        if (!table.Add(nullptr)) _exit(3);
    }
    base.Close();
    _exit(0);
}

TEST_F(KrpTableTest, WalkerAndAppenderInTwoProcessesLoseNothingAndSeeNothingTwice) {
    OpenBase();
    {
        EventTable creator(&_base);
        ASSERT_EQ(creator.GetCount(), 0);
    }
    _base.Close();  // the appender must not inherit our open files
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) AppendEvents(Dir());

    OpenBase();
    EventTable table(&_base);
    std::set<long> setSeen;
    long cSeenTwice = 0;
    bool bAppenderDone = false;
    int nStatus = -1;
    // One more pass after the appender ended catches what it added during the last one.
    for (bool bLastPass = false; !bLastPass;) {
        bLastPass = bAppenderDone;
        KrpTableIterator it;
        for (bool bOk = table.Top(it, "NOTPRINTED"); bOk; bOk = table.Skip(it, 1)) {
            cSeenTwice += setSeen.insert(table._rec._lUtc - 1000).second ? 0 : 1;
            table._rec._bPrinted = true;
            ASSERT_TRUE(table.Write());
        }
        bAppenderDone = bAppenderDone || waitpid(pid, &nStatus, WNOHANG) == pid;
    }
    EXPECT_EQ(nStatus, 0);
    EXPECT_EQ(cSeenTwice, 0);
    EXPECT_EQ(setSeen.size(), static_cast<size_t>(kEvents));
    EXPECT_EQ(*setSeen.begin(), 1);
    EXPECT_EQ(*setSeen.rbegin(), kEvents);
    EXPECT_EQ(table.GetCount("PRINTED", nullptr), kEvents);
    _base.Close();
    EXPECT_EQ(OracleEntries("PRINTED").size(), static_cast<size_t>(kEvents));
    EXPECT_TRUE(OracleEntries("NOTPRINTED").empty());
}

// The other process takes free record 1 and holds its lock a while before it writes.
[[noreturn]] void TakeFreeRecord(const std::string& strPath, int hReady) {
    KrpBase base;
    DATA4* pdata =
        base.Open("TAKER", "", false, false) ? d4open(base.GetCode4(), strPath.c_str()) : nullptr;
    if (pdata == nullptr || d4goLow2(pdata, 1, 1, 0) != 0 ||
        d4lockInternal(pdata, 1, 1, xbase::kLockWrite) != 0) {
        _exit(2);
    }
    d4recall(pdata);
    f4assign(d4field(pdata, "USERNAME"), "theirs");
    if (write(hReady, "R", 1) != 1) _exit(3);
    usleep(300 * 1000);
    _exit(d4unlock(pdata) == 0 ? 0 : 4);
}

TEST_F(KrpTableTest, AFreeRecordTakenElsewhereWhileWaitingForItsLockIsLeftToItsTaker) {
    OpenBase();
    {
        EventTable creator(&_base);
        creator._rec.Fill(1);
        ASSERT_TRUE(creator.Add(nullptr));
        KrpTableIterator it;
        ASSERT_TRUE(creator.Top(it, "UTC"));
        ASSERT_TRUE(creator.Remove(it));
    }
    _base.Close();
    int anReady[2];
    ASSERT_EQ(pipe(anReady), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) TakeFreeRecord(TablePath(), anReady[1]);
    close(anReady[1]);
    char ch = 0;
    ASSERT_EQ(read(anReady[0], &ch, 1), 1);
    close(anReady[0]);

    OpenBase();
    EventTable table(&_base);
    table._rec.Fill(2);
    table._rec._strUserName = "mine";
    ASSERT_TRUE(table.Add(nullptr));
    int nStatus = -1;
    waitpid(pid, &nStatus, 0);
    EXPECT_EQ(nStatus, 0);
    EXPECT_EQ(table.GetCount(), 2);
    KrpTableIterator it;
    ASSERT_TRUE(table.Top(it, nullptr));
    EXPECT_STREQ(table._rec._strUserName, "theirs");
    ASSERT_TRUE(table.Skip(it, 1));
    EXPECT_STREQ(table._rec._strUserName, "mine");
}

}  // namespace

namespace {

// Another program changes one field of an event (under its own record lock) between our read
// and our write of another field: both changes stay.
TEST_F(KrpTableTest, WriteKeepsWhatAnotherProgramChangedInTheOtherFields) {
    OpenBase();
    EventTable table(&_base);
    table._rec.Fill(1);
    ASSERT_TRUE(table.Add(nullptr));
    KrpTableIterator it;
    ASSERT_TRUE(table.Search("UTC", "1001", it, false));

    KrpBase other;
    ASSERT_TRUE(other.Open("OTHER", Dir().c_str(), false, false));
    {
        EventTable theirs(&other, false);
        ASSERT_TRUE(theirs.Search("UTC", "1001", false));
        theirs._rec._strUserName = "changed there";
        ASSERT_TRUE(theirs.Write());
    }
    other.Close();

    table._rec._bPrinted = true;
    ASSERT_TRUE(table.Write());
    ASSERT_TRUE(table.Search("UTC", "1001", false));
    EXPECT_STREQ(table._rec._strUserName, "changed there");
    EXPECT_TRUE(table._rec._bPrinted);
    EXPECT_STREQ(table._rec._strPointId, "PT1");
}

// Appends of another process that opens the table for each event, as the event writers do,
// while this one rebuilds the table to a new layout: the rebuild waits for a moment when nobody
// has the table open, the appender's opens wait for the rebuild, and no event is lost.
TEST_F(KrpTableTest, RebuildWhileAnotherProcessAppendsLosesNothing) {
    constexpr long kAppended = 40;
    OpenBase();
    {
        EventTable old(&_base, true, EventLayout::Older);
        for (long n = 1; n <= 3; ++n) {
            old._rec.Fill(n);
            ASSERT_TRUE(old.Add(nullptr));
        }
    }
    _base.Close();
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        for (long n = 4; n < 4 + kAppended; ++n) {
            KrpBase base;
            if (!base.Open("APPENDER", Dir().c_str(), false, false)) _exit(2);
            EventTable table(&base, false);
            table._rec.Fill(n);
            if (!table.Add(nullptr)) _exit(3);
            base.Close();
        }
        _exit(0);
    }
    OpenBase();
    {
        EventTable table(&_base);
        EXPECT_GE(table.GetCount(), 3);
    }
    int nStatus = -1;
    ASSERT_EQ(waitpid(pid, &nStatus, 0), pid);
    EXPECT_EQ(nStatus, 0);
    _base.Close();
    EXPECT_EQ(XbCheck(), "");
    OpenBase();
    EventTable table(&_base);
    std::set<long> setUtcs;
    KrpTableIterator it;
    for (bool bOk = table.Top(it, "UTC"); bOk; bOk = table.Skip(it, 1)) {
        setUtcs.insert(table._rec._lUtc);
    }
    EXPECT_EQ(setUtcs.size(), static_cast<size_t>(3 + kAppended));
    EXPECT_EQ(*setUtcs.begin(), 1001);
    EXPECT_EQ(*setUtcs.rbegin(), 1000 + 3 + kAppended);
}

}  // namespace
