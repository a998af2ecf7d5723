// The table layer driven through an event-shaped table class: creation, restructuring, the free
// list, the ring buffer, navigation by tag and key, hopeless tables and lock time-outs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "kr/KrpTableBase.h"
#include "krptable_fixture.h"
#include "platform/message_box.h"
#include "platform/named_mutex.h"

namespace {

// Collects every message box shown while CaptureBox is installed, as "title: text|" entries, so a
// test can check which box came first with rfind(..., 0) == 0.
std::string g_strBoxes;
// Replaces the box: records title and text and ignores the icon, so nothing waits for a user
// during the test.
void CaptureBox(std::string_view svTitle, std::string_view svText, plat::BoxIcon) {
    g_strBoxes.append(svTitle).append(": ").append(svText).append("|");
}

// Adds events first..last (UTC 1000 + n) through the layer.
void AddEvents(EventTable& table, long lFirst, long lLast) {
    // The range is inclusive, so first > last adds nothing; a failing ASSERT leaves only this
    // helper, and the caller goes on.
    for (long n = lFirst; n <= lLast; ++n) {
        // Loads _rec with the values of event n; later checks rely on them: UTC 1000 + n, POINTID
        // "PTn", USERNAME "user n".
        table._rec.Fill(n);
        ASSERT_TRUE(table.Add(nullptr)) << n;
    }
}

// The UTC values of the live records in a tag's order.
std::vector<long> UtcsInTag(EventTable& table, const char* pszTag) {
    // Top and Skip read each record they land on into _rec, so the UTC is taken from there after
    // every step.
    std::vector<long> vecUtcs;
    KrpTableIterator it;
    // Bounded: a damaged index could lead the walk in a circle.
    for (bool bOk = table.Top(it, pszTag); bOk && vecUtcs.size() < 100; bOk = table.Skip(it, 1)) {
        vecUtcs.push_back(table._rec._lUtc);
    }
    return vecUtcs;
}

// The defaulted == compares name, type, length and decimals, so comparing two vectors of these
// also checks the field order.
struct FieldDef {
    std::string strName;
    char chType;
    unsigned uLen;
    int nDec;
    bool operator==(const FieldDef&) const = default;
};

// The fields of the table file, read through a context of its own.
std::vector<FieldDef> FileFields(const std::string& strPath) {
    // A separate context, so the test's own base and its shared table handle are neither used nor
    // disturbed.
    KrpBase other;
    EXPECT_TRUE(other.Open("FIELDS", "", false, true));
    std::vector<FieldDef> vecFields;
    // If the file cannot be opened, the empty vector is returned, and any comparison with a layout
    // then fails.
    DATA4* pdata = d4open(other.GetCode4(), strPath.c_str());
    if (pdata == nullptr) return vecFields;
    // Field numbers for d4fieldJ start at 1 and run up to d4numFields.
    for (short j = 1; j <= d4numFields(pdata); ++j) {
        const FIELD4* pfield = d4fieldJ(pdata, j);
        vecFields.push_back(
            {f4name(pfield), static_cast<char>(f4type(pfield)), f4len(pfield), f4decimals(pfield)});
    }
    d4close(pdata);
    return vecFields;
}

// The layout the layer creates: the widths add up to 6 × 11 + 19 + 22 + 32 + 1 + 1 = 141 bytes,
// plus one deletion-flag byte gives the 142 checked as the record width.
const std::vector<FieldDef> kStandardFields = {
    {"TYPE", 'N', 11, 0},     {"OBJNUM", 'N', 11, 0},  {"OLDSTATE", 'N', 11, 0},
    {"NEWSTATE", 'N', 11, 0}, {"UTC", 'N', 11, 0},     {"TIMELEVEL", 'N', 11, 0},
    {"VALNEW", 'N', 19, 6},   {"POINTID", 'C', 22, 0}, {"USERNAME", 'C', 32, 0},
    {"PRINTED", 'C', 1, 0},   {"DOPRINT", 'C', 1, 0},
};

// A holder of the named mutex must not keep the table from being used: it is never waited on.
TEST_F(KrpTableTest, FirstUseCreatesTheTableAsExchangedWithTheFreeListFirst) {
    // The test takes the mutex first, and TryLock must succeed; creating and filling the table
    // must still go ahead while it is held.
    plat::NamedMutex other("KR_EVENTS_DBF_MTX");
    ASSERT_TRUE(other.TryLock());
    OpenBase();
    {
        EventTable table(&_base);
        AddEvents(table, 1, 2);
        EXPECT_EQ(table.GetRecordWidth(), 142u);
    }
    // The failed search for the missing file comes first, then the six numbered steps of Init in
    // order.
    const std::vector<std::string> vecExpected = {
        "SearchTable failed: " + TablePath(),
        "KrpTableBase::Init()-1",
        "KrpTableBase::Init()-2",
        "KrpTableBase::Init()-3",
        "KrpTableBase::Init()-4",
        "KrpTableBase::Init()-5",
        "KrpTableBase::Init()-6",
    };
    std::vector<std::string> vecTableLines;
    // Only the lines of the table layer are compared, since other debug lines may come between
    // them.
    for (const std::string& strMessage : DebugMessages()) {
        if (strMessage.starts_with("KrpTableBase") || strMessage.starts_with("SearchTable")) {
            vecTableLines.push_back(strMessage);
        }
    }
    EXPECT_EQ(vecTableLines, vecExpected);
    // Closed first so that the file is released before FileFields opens it in a context of its
    // own.
    _base.Close();

    EXPECT_EQ(FileFields(TablePath()), kStandardFields);
    // Tags in the order the oracle lists them, with __FREE first; the free tag holds only deleted
    // records, and every other tag holds only live ones.
    const std::vector<std::string> vecTags = {
        "__FREE key=RECNO() for=DELETED()",
        "TIME key=STR(UTC,10,0)+STR(OBJNUM,5,0) for=.NOT. DELETED()",
        "UTC key=UTC for=.NOT. DELETED()",
        "POINTID key=POINTID for=.NOT. DELETED()",
        "PRINTED key=STR(TIMELEVEL,11,0)+STR(UTC,11,0)+PRINTED "
        "for=(PRINTED='T').AND.(.NOT. DELETED())",
        "NOTPRINTED key=STR(TIMELEVEL,11,0)+STR(UTC,11,0)+PRINTED "
        "for=(PRINTED='F'.AND.(OLDSTATE<128.OR.NEWSTATE>=128)).AND.(.NOT. DELETED())",
    };
    EXPECT_EQ(OracleTags(), vecTags);
    // Both added events meet the NOTPRINTED condition and are in its entries.
    EXPECT_EQ(OracleEntries("NOTPRINTED"), (std::vector<long>{1, 2}));
}

// An existing file is rebuilt when a field is missing or differs; the order of fields does not
// count. A rebuild carries the values by field name and drops deleted records.
TEST_F(KrpTableTest, RestructuringFollowsTheFieldNamesNotTheirOrder) {
    // Older differs from the standard fields and must be rebuilt; Reversed has the standard fields
    // in another order and must be kept as it is.
    const struct {
        EventLayout layout;
        bool bRebuilt;
    } kaCases[] = {{EventLayout::Older, true}, {EventLayout::Reversed, false}};
    for (const auto& c : kaCases) {
        SCOPED_TRACE(c.bRebuilt ? "rebuilt" : "kept");
        // Each case starts without a table or index, so the layout of the case is the one created.
        std::filesystem::remove_all(_dir / "EVENTS.dbf");
        std::filesystem::remove_all(_dir / "EVENTS.cdx");
        OpenBase();
        {
            EventTable old(&_base, true, c.layout);
            AddEvents(old, 1, 3);
            KrpTableIterator it;
            // Event 1002 is deleted in the old file, so each case can see whether a rebuild drops
            // deleted records.
            ASSERT_TRUE(old.Search("UTC", "1002", it, false));
            ASSERT_TRUE(old.Remove(it));
        }
        _base.Close();
        // Left by an interrupted rebuild: must not block this one.
        std::ofstream(_dir / "__DBTEMP.DBF") << "junk";
        std::ofstream(_dir / "__DBTEMP.fpt") << "junk";
        // Taken before the table is opened again, to show that a kept file keeps its field order.
        const std::vector<FieldDef> vecBefore = FileFields(TablePath());

        OpenBase();
        EventTable table(&_base);
        EXPECT_EQ(table.GetCount(), 2);
        EXPECT_EQ(UtcsInTag(table, "UTC"), (std::vector<long>{1001, 1003}));
        ASSERT_TRUE(table.Search("POINTID", "PT3", false));
        EXPECT_STREQ(table._rec._strUserName, "user 3");
        // A rebuild from the older layout leaves VALNEW at 0.0, while the kept file still holds
        // 3.25 for event 3.
        EXPECT_EQ(table._rec._dValNew, c.bRebuilt ? 0.0 : 3.25);
        // With two null arguments every record of the file is counted, deleted ones too: the
        // rebuild dropped record 1002, and the kept file still has it.
        EXPECT_EQ(table.GetCount(nullptr, nullptr), c.bRebuilt ? 2 : 3);
        _base.Close();
        EXPECT_EQ(FileFields(TablePath()), c.bRebuilt ? kStandardFields : vecBefore);
        // The junk temporary file is cleared away only as part of a rebuild; a kept file leaves it
        // where it is.
        EXPECT_EQ(std::filesystem::exists(_dir / "__DBTEMP.DBF"), !c.bRebuilt);
        EXPECT_EQ(XbCheck(), "");
    }
}

// A rebuild holds the table alone, so no other rebuild of it is under way: what killed rebuilds
// of this table left (the layer's and Tabulon's, of any process) goes, and nothing of other
// tables.
TEST_F(KrpTableTest, RebuildRemovesWhatKilledRebuildsOfTheTableLeftAndNothingElse) {
    OpenBase();
    {
        EventTable old(&_base, true, EventLayout::Older);
        AddEvents(old, 1, 2);
    }
    _base.Close();
    // Leftovers of this table: ".__DBTEMP~EVENTS~<n>-<n>" with a table extension in any case,
    // including the cdx and "~replace", and ".EVENTS~tabulon".
    const std::vector<std::string> vecLeftovers = {
        ".__DBTEMP~EVENTS~4242-1.dbf", ".__DBTEMP~EVENTS~4242-1.FPT",
        ".__DBTEMP~EVENTS~17-3.cdx",   ".__DBTEMP~EVENTS~17-3.~replace",
        ".EVENTS~tabulon.DBF",         ".EVENTS~tabulon.fpt"};
    // Each of these differs in one point: another table name, an extra "~" part, an extension that
    // is not the table's, another table, or no leading dot.
    const std::vector<std::string> vecOthers = {
        ".__DBTEMP~EVENTS2~4242-1.dbf",  // of the table EVENTS2
        ".__DBTEMP~EVENTS~x~1-1.dbf",    // of the table EVENTS~x
        ".__DBTEMP~EVENTS~4242-1.txt", ".OTHER~tabulon.dbf", "EVENTS~tabulon.dbf"};
    for (const std::string& strName : vecLeftovers) std::ofstream(_dir / strName) << "left";
    for (const std::string& strName : vecOthers) std::ofstream(_dir / strName) << "other";

    OpenBase();
    EventTable table(&_base);
    EXPECT_EQ(table.GetCount(), 2);
    _base.Close();
    // Asserted, since the checks of the leftovers below only mean something when a rebuild has
    // taken place.
    ASSERT_EQ(FileFields(TablePath()), kStandardFields);
    for (const std::string& strName : vecLeftovers) {
        EXPECT_FALSE(std::filesystem::exists(_dir / strName)) << strName;
    }
    for (const std::string& strName : vecOthers) {
        EXPECT_TRUE(std::filesystem::exists(_dir / strName)) << strName;
    }
}

TEST_F(KrpTableTest, DeletedRecordsAreTakenAgainLowestFirstAndNotCounted) {
    OpenBase();
    EventTable table(&_base);
    AddEvents(table, 1, 5);
    KrpTableIterator it;
    // Record 4 is removed through an iterator and record 2 through its key, so both ways of
    // removing are covered.
    ASSERT_TRUE(table.Search("UTC", "1004", it, false));
    ASSERT_TRUE(table.Remove(it));
    ASSERT_TRUE(table.Remove("POINTID", "PT2"));
    // Removing by key reads the record first, so _rec still holds its values.
    EXPECT_EQ(table._rec._lUtc, 1002) << "the removed record was read";
    // The iterator still names record 4, now deleted.
    EXPECT_TRUE(table.IsDeleted(it));
    EXPECT_EQ(table.GetCount(), 3);
    // The free tag holds exactly the two deleted records, 2 and 4.
    EXPECT_EQ(table.GetCount("__FREE", nullptr), 2);

    // Records 2 and 4 are taken again, lowest first; once the free list is empty, the record is
    // appended as number 6.
    for (long lExpected : {2L, 4L, 6L}) {
        KrpTableIterator added;
        added._strTag = "UTC";
        table._rec.Fill(10 + lExpected);
        ASSERT_TRUE(table.Add(added));
        EXPECT_EQ(added._lRecNo, lExpected);
        EXPECT_FALSE(table.IsDeleted(added));
    }
    EXPECT_EQ(table.GetCount(), 6);
    // The reused records hold UTCs 1012 and 1014 and sort after the original ones; record numbers
    // play no part in the tag order.
    EXPECT_EQ(UtcsInTag(table, "UTC"), (std::vector<long>{1001, 1003, 1005, 1012, 1014, 1016}));

    // RemoveAll returns false when no record matches, here because no record is printed.
    EXPECT_FALSE(table.RemoveAll("PRINTED", nullptr)) << "no printed record to remove";
    EXPECT_TRUE(table.RemoveAll("UTC", "1003"));
    EXPECT_EQ(table.GetCount(), 5);
    EXPECT_TRUE(table.RemoveAll());
    EXPECT_EQ(table.GetCount(), 0);
    // The removed records stay in the file as deleted ones: all six are still counted.
    EXPECT_EQ(table.GetCount(nullptr, nullptr), 6);
}

TEST_F(KrpTableTest, RingBufferOverwritesTheRecordOfAKnownKey) {
    OpenBase();
    EventTable table(&_base);
    // Three distinct keys below the limit of 5: each is appended, as records 1 to 3.
    for (long n : {1, 2, 3}) {
        table._rec.Fill(n);
        ASSERT_TRUE(table.AddToRingBuffer("POINTID", 5, nullptr));
    }
    // A key already present: its record takes the new values and the blank record appended for
    // the call becomes free.
    table._rec.Fill(2);
    table._rec._strUserName = "again";
    KrpTableIterator it;
    ASSERT_TRUE(table.AddToRingBuffer("POINTID", 5, it, nullptr));
    EXPECT_EQ(it._lRecNo, 2);
    EXPECT_EQ(table.GetCount(), 3);
    // The blank record 4 appended for the call is the only free one.
    EXPECT_EQ(table.GetCount("__FREE", nullptr), 1);
    ASSERT_TRUE(table.Search("POINTID", "PT2", false));
    EXPECT_STREQ(table._rec._strUserName, "again");

    // Below the limit the ring appends; at it a free record is taken, then the first of the tag.
    for (long n : {9, 10, 11}) {
        table._rec.Fill(n);
        ASSERT_TRUE(table.AddToRingBuffer("POINTID", 5, it, nullptr));
    }
    EXPECT_EQ(table.GetCount(nullptr, nullptr), 5);
    EXPECT_EQ(table.GetCount(), 5);
    EXPECT_EQ(it._lRecNo, 1) << "PT1 came first in the tag";
    // "PT1" sorts before "PT10" because the character key is padded with blanks, so record 1 was
    // the first in the tag; it now holds PT11 and sorts after PT10.
    EXPECT_EQ(UtcsInTag(table, "POINTID"), (std::vector<long>{1010, 1011, 1002, 1003, 1009}));

    // A raw record lands the same way.
    std::vector<char> vecRecord(table.GetRecordWidth());
    ASSERT_TRUE(table.ReadRecord(vecRecord.data(), it));
    ASSERT_TRUE(table.AddToRingBuffer("POINTID", 5, it, vecRecord.data()));
    EXPECT_EQ(it._lRecNo, 1);
    EXPECT_EQ(table.GetCount(), 5);
}

TEST_F(KrpTableTest, SearchAndSkipKeepToTheirTagAndKey) {
    OpenBase();
    EventTable table(&_base);
    KrpTableIterator it;
    // On an empty table the search fails and leaves the iterator not positioned.
    EXPECT_FALSE(table.Search("UTC", "1", it, true)) << "empty table";
    EXPECT_FALSE(it.IsPositioned());
    AddEvents(table, 1, 5);
    // Records 6 and 7 share the key PTX, for the key-bound skips below.
    for (long n : {6, 7}) {
        table._rec.Fill(n);
        table._rec._strPointId = "PTX";
        ASSERT_TRUE(table.Add(nullptr));
    }

    // Partial: the entry after the key; beyond the last entry: the last record, but false.
    ASSERT_TRUE(table.Search("UTC", "1002.5", it, true));
    EXPECT_EQ(table._rec._lUtc, 1003);
    EXPECT_FALSE(table.Search("UTC", "9999", it, true));
    EXPECT_EQ(it._lRecNo, 7);
    EXPECT_EQ(table._rec._lUtc, 1007);
    // With false as the last argument, a failed search leaves the iterator's record number as it
    // was, here 3.
    KrpTableIterator unchanged;
    unchanged._lRecNo = 3;
    EXPECT_FALSE(table.Search("UTC", "9999", unchanged, false));
    EXPECT_FALSE(table.Search("UTC", "1002.5", unchanged, false));
    EXPECT_EQ(unchanged._lRecNo, 3);

    // With a key, Skip walks only forward and only among that key's records.
    const struct {
        long lCount;
        long lRecNo;  // after the skip; 0: failed
    } kaSkips[] = {{1, 7}, {2, 0}, {0, 0}, {-1, 0}};
    for (const auto& s : kaSkips) {
        ASSERT_TRUE(table.Top(it, "POINTID", "PTX"));
        EXPECT_EQ(it._lRecNo, 6);
        EXPECT_EQ(table.Skip(it, s.lCount), s.lRecNo != 0) << s.lCount;
        EXPECT_EQ(it._lRecNo, s.lRecNo) << s.lCount;
    }
    // No record has the key PTZ, so Top fails and the following Skip has no position to start
    // from.
    EXPECT_FALSE(table.Top(it, "POINTID", "PTZ"));
    EXPECT_FALSE(table.Skip(it, 1)) << "not positioned";

    // TIME orders by UTC, then OBJNUM: the bottom is 1007, three back is 1004, and four forward
    // would pass the last entry.
    ASSERT_TRUE(table.Bottom(it, "TIME"));
    EXPECT_EQ(table._rec._lUtc, 1007);
    ASSERT_TRUE(table.Skip(it, -3));
    EXPECT_EQ(table._rec._lUtc, 1004);
    EXPECT_FALSE(table.Skip(it, 4));
    EXPECT_EQ(table.GetCount("POINTID", "PTX"), 2);
    // All seven records meet the NOTPRINTED condition.
    EXPECT_EQ(table.GetCount("NOTPRINTED", nullptr), 7);
    EXPECT_FALSE(table.Top(it, "NOSUCHTAG"));
}

// Objects of one table share the handle, and one of them closing it does not leave the others
// with a closed handle: they open the table again.
TEST_F(KrpTableTest, ObjectsOfOneTableShareTheHandleAndSurviveItsClose) {
    OpenBase();
    EventTable first(&_base), second(&_base);
    AddEvents(first, 1, 2);
    KrpTableIterator it;
    ASSERT_TRUE(second.Top(it, "UTC"));
    // The same buffer address shows that both objects read into one record buffer.
    EXPECT_EQ(second.GetRecordBuffer(), first.GetRecordBuffer());
    // Close succeeds only for a table name that is open, and only once.
    EXPECT_FALSE(first.Close("OTHER"));
    EXPECT_TRUE(first.Close("EVENTS"));
    EXPECT_FALSE(first.Close("EVENTS"));
    // The other object opens the table again on its next use.
    EXPECT_EQ(second.GetCount(), 2);
    // The iterator keeps only its position, so it goes on from record 1 to record 2 after the new
    // open.
    ASSERT_TRUE(second.Skip(it, 1)) << "an iterator outlives the handle";
    EXPECT_EQ(second._rec._lUtc, 1002);
    EXPECT_EQ(first.GetCount(), 2);
    EXPECT_EQ(second.GetRecordBuffer(), first.GetRecordBuffer());
}

// A table that cannot be opened is tried once; later operations fail without looking again, even
// when the file has appeared meanwhile.
TEST_F(KrpTableTest, MissingTableWithoutCreateIsHopelessForTheDatabase) {
    OpenBase();
    // Built with false, as the test name says: without creating the table.
    EventTable table(&_base, false);
    KrpTableIterator it;
    EXPECT_FALSE(table.Top(it, "UTC"));
    EXPECT_EQ(table.GetCount(), 0);
    std::vector<std::string> vecFiles;
    for (const auto& entry : std::filesystem::directory_iterator(_dir)) {
        vecFiles.push_back(entry.path().filename().string());
    }
    // The only file in the folder is tables.err; no table or index was made.
    EXPECT_EQ(vecFiles, std::vector<std::string>{"tables.err"}) << "nothing was created";
    {
        // A second context in the same folder creates the file and adds event 1.
        KrpBase other;
        ASSERT_TRUE(other.Open("CREATOR", _dir.c_str(), false, false));
        EventTable creator(&other);
        AddEvents(creator, 1, 1);
    }
    table._rec.Fill(2);
    // Fails even though the file now exists, since this database gave the table up.
    EXPECT_FALSE(table.Add(nullptr));

    int cHopeless = 0, cSearched = 0;
    for (const std::string& strMessage : DebugMessages()) {
        cHopeless += strMessage == "KrpTableBase::Init-Hopeless";
        cSearched += strMessage == "SearchTable failed: " + TablePath();
    }
    // Three hopeless lines, one for each of Top, GetCount and Add on the given-up table.
    EXPECT_EQ(cHopeless, 3);
    EXPECT_EQ(cSearched, 2) << "one for this database, one for the creator's";

    _base.Close();
    OpenBase();
    // Opening the database again clears the given-up state, and the record made by the other
    // context is found.
    EXPECT_EQ(table.GetCount(), 1) << "a new session tries again";
}

// A damaged file is not replaced by a new one, and an index that cannot be built is reported.
TEST_F(KrpTableTest, FailuresToCreateAreShownAndLeaveTheFilesAlone) {
    std::ofstream(_dir / "EVENTS.dbf") << "not a table";
    g_strBoxes.clear();
    // The earlier handler is kept so it can be put back once the box has been captured.
    const plat::MessageBoxHandler previous = plat::SetMessageBoxHandler(CaptureBox);
    OpenBase();
    EventTable table(&_base);
    EXPECT_EQ(table.GetCount(), 0);
    plat::SetMessageBoxHandler(previous);
    // rfind(x, 0) == 0 means the captured text begins with x, so this box came first.
    EXPECT_EQ(
        g_strBoxes.rfind("KrpTableBase: Error creating database file\n" + TablePath() + "\n", 0),
        0u)
        << g_strBoxes;
    std::ifstream in(_dir / "EVENTS.dbf");
    // The damaged file keeps its bytes and is not replaced.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "not a table");
    const std::vector<std::string> vecMessages = DebugMessages();
    EXPECT_NE(std::find(vecMessages.begin(), vecMessages.end(),
                        "KrpTableBase::Init() : d4.create or AdjustDbStruct failed" + TablePath()),
              vecMessages.end());
    // Removed so the second part finds no file and gets as far as building the index.
    std::filesystem::remove(_dir / "EVENTS.dbf");

    _base.Close();
    g_strBoxes.clear();
    plat::SetMessageBoxHandler(CaptureBox);
    OpenBase();
    // A layout whose tag cannot be built, so creating the index fails.
    EventTable badTag(&_base, true, EventLayout::BadTag);
    EXPECT_EQ(badTag.GetCount(), 0);
    plat::SetMessageBoxHandler(previous);
    EXPECT_EQ(g_strBoxes.rfind("KrpTableBase: Error creating index file\n" + TablePath() + "\n", 0),
              0u)
        << g_strBoxes;
    const std::vector<std::string> vecIndexMessages = DebugMessages();
    EXPECT_NE(std::find(vecIndexMessages.begin(), vecIndexMessages.end(),
                        "KrpTableBase::Init() : i4.create failed: " + TablePath()),
              vecIndexMessages.end());
}

TEST_F(KrpTableTest, ReadOnlyDatabaseChangesNothing) {
    OpenBase();
    {
        EventTable creator(&_base);
        AddEvents(creator, 1, 2);
    }
    _base.Close();
    // Without the index, the read-only open must not build one, so the table gives no records.
    std::filesystem::remove(_dir / "EVENTS.cdx");
    OpenBase(true);
    EventTable table(&_base);
    EXPECT_EQ(table.GetCount(), 0) << "no index is built in a read-only database";
    EXPECT_FALSE(std::filesystem::exists(_dir / "EVENTS.cdx"));
    _base.Close();
    OpenBase();
    // A normal open builds the index again, and both records are back.
    EXPECT_EQ(table.GetCount(), 2);
    _base.Close();
    OpenBase(true);
    KrpTableIterator it;
    ASSERT_TRUE(table.Top(it, "UTC"));
    table._rec._strUserName = "changed";
    // Writing, adding and removing all fail in read-only mode, and the count stays at 2.
    EXPECT_FALSE(table.Write());
    EXPECT_FALSE(table.Add(nullptr));
    EXPECT_FALSE(table.Remove(it));
    EXPECT_EQ(table.GetCount(), 2);
}

// Another process holds record 1 until the test closes the pipe.
class LockHolder {
public:
    // Two pipes: the child reports 'L' (locked) or 'F' on the first, and it blocks reading the
    // second until the parent closes its write end.
    explicit LockHolder(const std::string& strDir) {
        int anReady[2], anRelease[2];
        EXPECT_EQ(pipe(anReady), 0);
        EXPECT_EQ(pipe(anRelease), 0);
        _pid = fork();
        // The child opens a context of its own on the same folder, positions at the first record
        // and locks it.
        if (_pid == 0) {
            close(anReady[0]);
            close(anRelease[1]);
            KrpBase base;
            base.Open("HOLDER", strDir.c_str(), false, false);
            EventTable table(&base);
            KrpTableIterator it;
            const bool bLocked = table.Top(it, nullptr) && table.WaitForLock(1);
            const char chState = bLocked ? 'L' : 'F';
            // _exit skips atexit handlers and static destructors, so the child runs no
            // test-program teardown.
            if (write(anReady[1], &chState, 1) != 1) _exit(2);
            char ch;
            // read returns 0 only at end of file, when the parent has closed the release pipe.
            while (read(anRelease[0], &ch, 1) > 0) {
            }
            _exit(0);
        }
        // The parent closes the ends it does not use, so closing _hRelease alone brings the child
        // its end of file.
        close(anReady[1]);
        close(anRelease[0]);
        _hRelease = anRelease[1];
        char chState = 0;
        // Blocks until the child reports; the test needs the lock taken before it goes on.
        EXPECT_EQ(read(anReady[0], &chState, 1), 1);
        EXPECT_EQ(chState, 'L');
        close(anReady[0]);
    }
    ~LockHolder() { Release(); }
    // Can be called more than once: _hRelease is -1 after the first call, and the destructor calls
    // it again.
    void Release() {
        if (_hRelease < 0) return;
        close(_hRelease);
        _hRelease = -1;
        int nStatus = 0;
        // Reaps the child and expects a normal exit with code 0.
        waitpid(_pid, &nStatus, 0);
        EXPECT_EQ(nStatus, 0);
    }

private:
    pid_t _pid = -1;
    int _hRelease = -1;
};

TEST_F(KrpTableTest, ALockHeldElsewhereBeyondTheTimeOutFailsWithALine) {
    OpenBase();
    {
        EventTable creator(&_base);
        AddEvents(creator, 1, 2);
    }
    _base.Close();  // the other process must not inherit our open files
    LockHolder holder(Dir());

    OpenBase();
    // The 200 passed here bounds the wait for a lock, so the held record fails instead of
    // blocking.
    QuickLockEventTable table(&_base, 200);
    KrpTableIterator it;
    ASSERT_TRUE(table.Top(it, "UTC"));
    // Clears the error text gathered so far, so the next call returns only the line of the failed
    // lock.
    NewErrorText();
    table._rec._strUserName = "mine";
    EXPECT_FALSE(table.Write());
    EXPECT_EQ(NewErrorText(), "Table Lock failed: EVENTS RecordNumber: 1 Result=50\r\n");
    EXPECT_FALSE(table.WaitForLockAll());
    EXPECT_EQ(NewErrorText(), "Table LockAll failed: EVENTS Result=50\r\n");
    // Only record 1 is held by the other process, so record 2 can be locked and written.
    ASSERT_TRUE(table.Skip(it, 1));
    EXPECT_TRUE(table.Write()) << "other records stay free";

    holder.Release();
    ASSERT_TRUE(table.Top(it, "UTC"));
    // The failed write left record 1 unchanged in the file.
    EXPECT_STREQ(table._rec._strUserName, "user 1");
    table._rec._strUserName = "mine";
    EXPECT_TRUE(table.Write());
    ASSERT_TRUE(table.Top(it, "UTC"));
    EXPECT_STREQ(table._rec._strUserName, "mine");
}

}  // namespace
