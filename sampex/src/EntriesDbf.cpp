/*
 * Describes the archive table's layout to the table base: its name, four fields sized by the
 * shared archive layout, and every archive tag with its expression.
 */
#include "EntriesDbf.h"

#include "ArchiveLayout.h"

EntriesDbf::EntriesDbf(KrpBase* pBase) : KrpTableBase(pBase, true, false, LOCK_TIMEOUT_MS) {}

void EntriesDbf::Exchange(KrpTableInfo* pInfo) {
    // The name comes from SetTableName, so that call has to happen first.
    KrpTableName(pInfo, _strTableName);
    KrpTableFld(pInfo, POINTID, archive::kPointIdField, archive::kPointIdWidth);
    KrpTableFld(pInfo, TIME, archive::kTimeField, archive::kTimeWidth);
    KrpTableFld(pInfo, VAL, archive::kValueField, 'N', archive::kValueWidth,
                archive::kValueDecimals);
    KrpTableFld(pInfo, STS, archive::kStatusField, 'N', archive::kStatusWidth);
    for (const archive::TagLayout& tag : archive::kTags) {
        KrpTableTag(pInfo, tag.pszName, tag.pszExpression, nullptr, false, false);
    }
}
