// Fixture of the table layer tests: a table class shaped like the event log (numbers, texts,
// flags, several tags with filters), a database in the test's own folder, and the independent
// checks of the files: xbcheck and Perl's XBase::Index.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kr/KrpBase.h"
#include "kr/SafeDbf.h"
#include "krpbase_fixture.h"

// Field layouts of the same table: the class's own and two that an older file may have.
enum class EventLayout {
    Standard,
    Reversed,  // the same fields in reverse order
    Older,     // USERNAME narrower, no VALNEW, an extra COMMENT field
    BadTag,    // the standard fields and a tag whose key names no field
};

// The members of one event and the list of its fields and tags.
struct EventRecord {
    void Exchange(KrpTableInfo* pinfo, EventLayout layout);
    // Event number n: UTC 1000 + n, point "PT<n>", user "user <n>".
    void Fill(long n, bool bPrinted = false);

    long _lType = 0;
    long _lObjNum = 0;
    long _lOldState = 0;
    long _lNewState = 0;
    long _lUtc = 0;
    long _lTimeLevel = 0;
    double _dValNew = 0.0;
    KrString _strPointId;
    KrString _strUserName;
    KrString _strComment;
    bool _bPrinted = false;
    bool _bDoPrint = false;
};

// The table as the programs declare theirs.
class EventTable : public SafeDbf {
public:
    explicit EventTable(KrpBase* pbase, bool bCreateOrAdjust = true,
                        EventLayout layout = EventLayout::Standard)
        : SafeDbf(pbase, "EVENTS", true, bCreateOrAdjust), _layout(layout) {}
    void Exchange(KrpTableInfo* pinfo) override { _rec.Exchange(pinfo, _layout); }

    EventRecord _rec;

private:
    EventLayout _layout;
};

// The same table with a lock time-out short enough for a test.
class QuickLockEventTable : public KrpTableBase {
public:
    QuickLockEventTable(KrpBase* pbase, unsigned long ulLockTimeoutMs)
        : KrpTableBase(pbase, true, true, ulLockTimeoutMs) {}
    void Exchange(KrpTableInfo* pinfo) override { _rec.Exchange(pinfo, EventLayout::Standard); }

    EventRecord _rec;
};

class KrpTableTest : public KrpBaseTest {
protected:
    void SetUp() override;
    // Closes the database and checks the table's files with xbcheck when they exist.
    void TearDown() override;

    // The messages of the debug file since SetUp, without their line prefixes.
    std::vector<std::string> DebugMessages();
    // Opens _base on the folder.
    void OpenBase(bool bReadOnly = false);
    std::string TablePath() const { return Dir() + "EVENTS"; }

    // Output and exit status of a command.
    static std::string Run(const std::string& strCommand, int& nStatus);
    // xbcheck over the table; empty when it found it sound, else its report.
    std::string XbCheck();
    // The tags of the table's index as XBase::Index reads them: "NAME key=... [for=...]".
    std::vector<std::string> OracleTags();
    // Record numbers of one tag in stored order, as XBase::Index reads them.
    std::vector<long> OracleEntries(const std::string& strTag);

    KrpBase _base;
};
