/*
 * Describes the event log's table layout to the base table class, then reads and updates due
 * events through it. Exchange binds each EventLogRecord member to the field of the same name and
 * defines six tags. FindNextDue fills those members from the record it positions on. MarkPrinted
 * writes that same record back, so it belongs after a successful FindNextDue.
 */
#include "EventLogDbf.h"

namespace {

// Width of the numeric fields that hold a long, and of the two values.
constexpr int kLongWidth = 11;
// 19 places with 6 decimals leave 12 for the sign and the integer digits.
constexpr int kValueWidth = 19;
constexpr int kValueDecimals = 6;

// Every tag but "UTC" orders by level and time; the two print tags keep undue events out.
constexpr const char* kLevelTimeKey = "STR(TIMELEVEL,11,0)+STR(UTC,11,0)+STR(TIMESTAMP,11,0)+";
// An event that returns to a normal state (128 and above are the abnormal ones) is never printed.
constexpr const char* kPrintable = ".AND.(OLDSTATE<128.OR.NEWSTATE>=128)";

}  // namespace

EventLogDbf::EventLogDbf(KrpBase* pBase) : SafeDbf(pBase, TABLE_NAME, true, true) {}

void EventLogDbf::Exchange(KrpTableInfo* pInfo) {
    KrpTableName(pInfo, TABLE_NAME);
    KrpTableFld(pInfo, TYPE, "TYPE", 'N', kLongWidth);
    KrpTableFld(pInfo, ALTYPE, "ALTYPE", 'N', kLongWidth);
    KrpTableFld(pInfo, OBJNUM, "OBJNUM", 'N', kLongWidth);
    KrpTableFld(pInfo, OLDSTATE, "OLDSTATE", 'N', kLongWidth);
    KrpTableFld(pInfo, NEWSTATE, "NEWSTATE", 'N', kLongWidth);
    KrpTableFld(pInfo, OLDSTSTXT, "OLDSTSTXT", 32);
    KrpTableFld(pInfo, NEWSTSTXT, "NEWSTSTXT", 32);
    KrpTableFld(pInfo, OLDLEVEL, "OLDLEVEL", 'N', kLongWidth);
    KrpTableFld(pInfo, NEWLEVEL, "NEWLEVEL", 'N', kLongWidth);
    KrpTableFld(pInfo, ALOLD, "ALOLD", 'N', kLongWidth);
    KrpTableFld(pInfo, ALNEW, "ALNEW", 'N', kLongWidth);
    KrpTableFld(pInfo, UTC, "UTC", 'N', kLongWidth);
    KrpTableFld(pInfo, LT, "LT", 'N', kLongWidth);
    KrpTableFld(pInfo, TIMESTAMP, "TIMESTAMP", 'N', kLongWidth);
    KrpTableFld(pInfo, TIMELEVEL, "TIMELEVEL", 'N', kLongWidth);
    KrpTableFld(pInfo, VALOLD, "VALOLD", 'N', kValueWidth, kValueDecimals);
    KrpTableFld(pInfo, VALNEW, "VALNEW", 'N', kValueWidth, kValueDecimals);
    KrpTableFld(pInfo, USERID, "USERID", 'N', kLongWidth);
    KrpTableFld(pInfo, USERNAME, "USERNAME", 32);
    // The two bool members use the overload without type or width; the tag filters compare them
    // with 'T' and 'F'.
    KrpTableFld(pInfo, PRINTED, "PRINTED");
    KrpTableFld(pInfo, DOPRINT, "DOPRINT");
    KrpTableFld(pInfo, POINTID, "POINTID", 22);

    // Each STR pads its number to a fixed width, so the joined key sorts field by field: UTC
    // first, then TIMESTAMP, object, type and new state.
    KrpTableTag(pInfo, "TIME",
                "STR(UTC,10,0)+STR(TIMESTAMP,5,0)+STR(OBJNUM,5,0)+STR(TYPE,3,0)+STR(NEWSTATE,5,0)",
                nullptr, false, false);
    KrpTableTag(pInfo, "TIMELEVEL", "STR(TIMELEVEL,11,0)", nullptr, false, false);
    KrpTableTag(pInfo, "UTC", "UTC", nullptr, false, false);
    // kLevelTimeKey ends in "+", so appending a field name completes the key expression.
    KrpTableTag(pInfo, "PRINTED", KrString(kLevelTimeKey) + "PRINTED", "PRINTED='T'", false, false);
    KrpTableTag(pInfo, "NOTPRINTED", KrString(kLevelTimeKey) + "PRINTED",
                KrString("PRINTED='F'") + kPrintable, false, false);
    KrpTableTag(pInfo, "DOPRINT", KrString(kLevelTimeKey) + "DOPRINT",
                KrString("DOPRINT='T'") + kPrintable, false, false);
}

// Top goes to the first entry of the filtered tag. Because MarkPrinted sets PRINTED to "T", that
// event leaves the tag, so repeated calls walk through the backlog.
bool EventLogDbf::FindNextDue(KrpTableIterator& it) { return Top(it, "NOTPRINTED", nullptr); }

bool EventLogDbf::MarkPrinted() {
    // DOPRINT is cleared as well, which also takes the event out of the DOPRINT tag.
    PRINTED = true;
    DOPRINT = false;
    return Write();
}
