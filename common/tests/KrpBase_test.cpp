// The database context: the registry of names, the directory, the open-table map, the hopeless
// set and the lock nesting.
#include "kr/KrpBase.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "kr/KrGranularity.h"
#include "krpbase_fixture.h"
#include "platform/message_box.h"
#include "xbase/xbase_api.h"

namespace {

// The sum of the pool's _i64TotalAlloc and _i64TotalFree counters. The registry test expects it
// back at its starting value once all its databases are gone.
int64_t PoolBlocksInUseAll() {
    return KrGranularity::_poinf->_i64TotalAlloc + KrGranularity::_poinf->_i64TotalFree;
}

// The entry of null and zero values ends the field list for d4create.
const FIELD4INFO kaFields[] = {{"TEXT", 'C', 10, 0, 0}, {nullptr, 0, 0, 0, 0}};

// Creates a table of one record in the folder and closes it again.
void CreateTable(KrpBase& base, const std::string& strPath) {
    DATA4* pdata = d4create(base.GetCode4(), strPath.c_str(), kaFields, nullptr);
    ASSERT_NE(pdata, nullptr);
    // The blank record gives the lock tests a record 1 to lock.
    ASSERT_EQ(d4appendBlank(pdata), 0);
    ASSERT_EQ(d4close(pdata), 0);
}

// Each open database registers its name. Find matches names exactly, including case. A name
// already taken, or an object that is already open, is refused.
TEST_F(KrpBaseTest, RegistryHoldsTheNamesOfOpenDatabasesOnly) {
    const int64_t cBlocksBefore = PoolBlocksInUseAll();
    {
        KrpBase first, second, third, unopened;
        ASSERT_TRUE(first.Open("DOARCH", _dir.c_str(), false, false));
        // The refused Open leaves second closed, and second can still open under a free name.
        EXPECT_FALSE(second.Open("DOARCH", _dir.c_str(), false, false));
        EXPECT_FALSE(second.IsOpen());
        // An open database cannot be opened again under another name.
        EXPECT_FALSE(first.Open("OTHER", _dir.c_str(), false, false));
        // With the third argument true, Open fails in this directory and the object stays closed.
        EXPECT_FALSE(unopened.Open("STORE", _dir.c_str(), true, false));
        EXPECT_FALSE(unopened.IsOpen());

        ASSERT_TRUE(second.Open("_EVENTLOG1", _dir.c_str(), false, false));
        EXPECT_EQ(KrpBase::Find("DOARCH"), &first);
        EXPECT_EQ(KrpBase::Find("_EVENTLOG1"), &second);
        EXPECT_EQ(KrpBase::Find("STORE"), nullptr);
        EXPECT_EQ(KrpBase::Find("doarch"), nullptr);

        // Close takes the name out at once, while the other names stay found.
        first.Close();
        EXPECT_EQ(KrpBase::Find("DOARCH"), nullptr);
        EXPECT_EQ(KrpBase::Find("_EVENTLOG1"), &second);
        second.Close();

        // The registry went with its last name; the next Open builds it again.
        ASSERT_TRUE(third.Open("DOARCH", _dir.c_str(), false, false));
        EXPECT_EQ(KrpBase::Find("DOARCH"), &third);
    }
    // Leaving the scope destroyed third, which removed its name.
    EXPECT_EQ(KrpBase::Find("DOARCH"), nullptr);
    // Neither the registry nor the databases leave anything behind in the pool.
    EXPECT_EQ(PoolBlocksInUseAll(), cBlocksBefore);
}

// The case of the directory is kept and one separator is appended if it is missing. An empty or
// null directory is stored as the empty string.
TEST_F(KrpBaseTest, OpenKeepsTheDirectoryCaseAndEndsItWithTheSeparator) {
    const struct {
        const char* pszGiven;
        const char* pszKept;
    } kaCases[] = {
        {"/data/Plant", "/data/Plant/"},
        {"/data/Plant/", "/data/Plant/"},
        {"", ""},
        {nullptr, ""},
    };
    for (const auto& c : kaCases) {
        KrpBase base;
        // The name "DIR" can be reused on each pass because the previous base is destroyed at the
        // end of its pass. The fourth argument makes the database read-only and sets readOnly on
        // its CODE4.
        ASSERT_TRUE(base.Open("DIR", c.pszGiven, false, true));
        EXPECT_STREQ(base.GetDirectory(), c.pszKept);
        EXPECT_STREQ(base.GetName(), "DIR");
        EXPECT_TRUE(base.IsReadOnly());
        EXPECT_EQ(base.GetCode4()->readOnly, 1);
    }
}

// Table objects of one path share one handle, which the database closes exactly once.
TEST_F(KrpBaseTest, OpenTableMapSharesOneHandlePerPathUntilClose) {
    const std::string strPath = Dir() + "Events";
    KrpBase base;
    ASSERT_TRUE(base.Open("MAP", _dir.c_str(), false, false));
    CreateTable(base, strPath);

    DATA4* pdata = d4open(base.GetCode4(), strPath.c_str());
    ASSERT_NE(pdata, nullptr);
    EXPECT_EQ(base.FindTable(strPath.c_str()), nullptr);
    // EnterTable refuses a second handle for a path already in the map. Lookups in the map are
    // case-sensitive.
    EXPECT_TRUE(base.EnterTable(strPath.c_str(), pdata));
    EXPECT_FALSE(base.EnterTable(strPath.c_str(), nullptr));
    EXPECT_EQ(base.FindTable(strPath.c_str()), pdata);
    EXPECT_EQ(base.FindTable((Dir() + "EVENTS").c_str()), nullptr);

    // CloseTable closes the handle and drops it from the map; a second call finds nothing and
    // returns false.
    EXPECT_TRUE(base.CloseTable(strPath.c_str()));
    EXPECT_FALSE(base.CloseTable(strPath.c_str()));
    EXPECT_EQ(base.FindTable(strPath.c_str()), nullptr);

    // A table still in the map when the database closes is closed with it: afterwards another
    // context may have the file to itself.
    pdata = d4open(base.GetCode4(), strPath.c_str());
    ASSERT_NE(pdata, nullptr);
    ASSERT_TRUE(base.EnterTable(strPath.c_str(), pdata));
    base.Close();
    EXPECT_EQ(base.FindTable(strPath.c_str()), nullptr);
    KrpBase other;
    ASSERT_TRUE(other.Open("OTHER", _dir.c_str(), false, false));
    // An exclusive open succeeds only when no other handle holds the file, which shows that
    // base.Close closed the mapped handle.
    other.GetCode4()->accessMode = xbase::kAccessExclusive;
    EXPECT_NE(d4open(other.GetCode4(), strPath.c_str()), nullptr);
}

// A path is hopeless only on an exact, case-sensitive match. The directory alone does not match,
// adding a path twice is harmless, and Close empties the set.
TEST_F(KrpBaseTest, HopelessSetHoldsPathsUntilTheDatabaseCloses) {
    const std::string strPath = Dir() + "Missing";
    KrpBase base;
    ASSERT_TRUE(base.Open("HOPELESS", _dir.c_str(), false, false));
    base.AddHopeless(strPath.c_str());
    base.AddHopeless(strPath.c_str());
    EXPECT_TRUE(base.IsHopeless(strPath.c_str()));
    EXPECT_FALSE(base.IsHopeless((Dir() + "MISSING").c_str()));
    EXPECT_FALSE(base.IsHopeless(Dir().c_str()));

    base.Close();
    // Close released the name, so the same name can be opened again.
    ASSERT_TRUE(base.Open("HOPELESS", _dir.c_str(), false, false));
    EXPECT_FALSE(base.IsHopeless(strPath.c_str()));
}

// Appended to rather than replaced, so a second box would show up in the comparison, not overwrite
// the first.
std::string g_strBox;
void CaptureBox(std::string_view svTitle, std::string_view svText, plat::BoxIcon) {
    g_strBox.append(svTitle).append(": ").append(svText);
}

// Whether another process (here: another context) could lock record 1 of the table now.
bool RecordIsFree(KrpBase& other, const std::string& strPath) {
    DATA4* pdata = d4open(other.GetCode4(), strPath.c_str());
    const bool bFree = pdata != nullptr && d4lockInternal(pdata, 1, 1, xbase::kLockWrite) == 0;
    if (pdata != nullptr) d4close(pdata);
    return bFree;
}

// A lock taken inside two BeginTxn calls lasts until the outer EndTxn. A third EndTxn is reported
// as corruption.
TEST_F(KrpBaseTest, LocksLastUntilTheOutermostEndTxnAndASurplusEndIsReported) {
    const std::string strPath = Dir() + "LOCKS";
    KrpBase base, other;
    ASSERT_TRUE(base.Open("TXN", _dir.c_str(), false, false));
    ASSERT_TRUE(other.Open("OTHER", _dir.c_str(), false, false));
    CreateTable(base, strPath);
    DATA4* pdata = d4open(base.GetCode4(), strPath.c_str());
    ASSERT_NE(pdata, nullptr);

    base.BeginTxn();
    base.BeginTxn();
    ASSERT_EQ(d4lockInternal(pdata, 1, 1, xbase::kLockWrite), 0);
    base.EndTxn();
    EXPECT_FALSE(RecordIsFree(other, strPath));
    base.EndTxn();
    EXPECT_TRUE(RecordIsFree(other, strPath));

    g_strBox.clear();
    // The capture is installed only around the surplus EndTxn, so that the message box of that
    // call alone is recorded.
    const plat::MessageBoxHandler previous = plat::SetMessageBoxHandler(CaptureBox);
    base.EndTxn();
    plat::SetMessageBoxHandler(previous);
    EXPECT_EQ(g_strBox,
              "ERROR: Internal data structures corrupted in\nfile: krpbase\nline: 1371\n"
              "statement: _ulTxnCount > 0");

    // The surplus EndTxn left the count at 0, so one pair still releases the locks.
    base.BeginTxn();
    ASSERT_EQ(d4lockInternal(pdata, 1, 1, xbase::kLockWrite), 0);
    base.EndTxn();
    EXPECT_TRUE(RecordIsFree(other, strPath));
}

}  // namespace
