// TESSERA's event log "_EVENTLOG" as a table class: one member per field (EventLogRecord), the
// due events in the order of the "NOTPRINTED" tag, and marking an event as printed.
#pragma once

#include "EventLogRecord.h"
#include "kr/SafeDbf.h"

// Shares the table with TESSERA's writers through record locks (10 s to get one) and holds the
// named mutex "KR__EVENTLOG_DBF_MTX" while it lives. The first operation creates a missing table
// and rebuilds one whose fields differ from the event log's. Used by one thread.
class EventLogDbf : public SafeDbf, public EventLogRecord {
public:
    explicit EventLogDbf(KrpBase* pBase);

    void Exchange(KrpTableInfo* pInfo) override;

    // Positions it on the next due event and reads it into the members: the live event with
    // PRINTED "F" and OLDSTATE < 128 or NEWSTATE >= 128 that comes first by TIMELEVEL, UTC and
    // TIMESTAMP. False (it not positioned) when none is due.
    bool FindNextDue(KrpTableIterator& it);

    // Marks the current event printed (PRINTED "T", DOPRINT "F") in one locked write; false when
    // the record could not be locked within the time-out.
    bool MarkPrinted();

    static constexpr const char* TABLE_NAME = "_EVENTLOG";
};
