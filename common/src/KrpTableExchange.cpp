// The exchange functions: one call per field or tag inside a table class's Exchange, doing what
// the info's mode asks.
#include "kr/KrpTableInfo.h"

namespace {

// The field of the current record in Read and Write mode; null (reported by the engine) when the
// table has no such field.
FIELD4* FieldOf(KrpTableInfo* pinfo, const char* pszName) {
    // The handle is read through the info's pointer, so a table that is not yet open gives no
    // field.
    DATA4* pdata = *pinfo->_ppdata;
    return pdata != nullptr ? d4field(pdata, pszName) : nullptr;
}

}  // namespace

void KrpTableName(KrpTableInfo* pinfo, const char* pszName) {
    // Only the modes that ask for the name take it; the other modes leave _strName as it was.
    if (pinfo->_mode == KrpTableMode::Define || pinfo->_mode == KrpTableMode::NameOnly) {
        pinfo->_strName = pszName;
    }
}

void KrpTableFld(KrpTableInfo* pinfo, long& lValue, const char* pszName, char chType,
                 unsigned int uLen) {
    switch (pinfo->_mode) {
        case KrpTableMode::Define:
            // Define only collects the field, and a long gets 0 decimals.
            pinfo->_fields.add(pszName, chType, static_cast<int>(uLen), 0);
            break;
        case KrpTableMode::Write:
            // A field the table lacks is skipped in Write and Read, and the member keeps its
            // value.
            if (FIELD4* pfield = FieldOf(pinfo, pszName)) f4assignLong(pfield, lValue);
            break;
        case KrpTableMode::Read:
            if (FIELD4* pfield = FieldOf(pinfo, pszName)) lValue = f4long(pfield);
            break;
        case KrpTableMode::Reset:
            lValue = 0;
            break;
        case KrpTableMode::NameOnly:
            break;
    }
}

void KrpTableFld(KrpTableInfo* pinfo, double& dValue, const char* pszName, char chType,
                 unsigned int uLen, unsigned int uDec) {
    switch (pinfo->_mode) {
        case KrpTableMode::Define:
            pinfo->_fields.add(pszName, chType, static_cast<int>(uLen), static_cast<int>(uDec));
            break;
        case KrpTableMode::Write:
            if (FIELD4* pfield = FieldOf(pinfo, pszName)) f4assignDouble(pfield, dValue);
            break;
        case KrpTableMode::Read:
            if (FIELD4* pfield = FieldOf(pinfo, pszName)) dValue = f4double(pfield);
            break;
        case KrpTableMode::Reset:
            dValue = 0.0;
            break;
        case KrpTableMode::NameOnly:
            break;
    }
}

void KrpTableFld(KrpTableInfo* pinfo, KrString& strValue, const char* pszName, unsigned int uLen) {
    switch (pinfo->_mode) {
        case KrpTableMode::Define:
            pinfo->_fields.add(pszName, 'C', static_cast<int>(uLen), 0);
            break;
        case KrpTableMode::Write:
            if (FIELD4* pfield = FieldOf(pinfo, pszName)) {
                // Only GetLength bytes of the string are handed to the field.
                f4assignN(pfield, strValue, static_cast<unsigned>(strValue.GetLength()));
            }
            break;
        case KrpTableMode::Read:
            if (FIELD4* pfield = FieldOf(pinfo, pszName)) {
                // f4memoStr gives the field's text, and AllTrim is then applied to the value read.
                strValue = f4memoStr(pfield);
                strValue.AllTrim();
            }
            break;
        case KrpTableMode::Reset:
            strValue = "";
            break;
        case KrpTableMode::NameOnly:
            break;
    }
}

void KrpTableFld(KrpTableInfo* pinfo, bool& bValue, const char* pszName) {
    switch (pinfo->_mode) {
        case KrpTableMode::Define:
            // A bool is kept as a one-character 'C' field holding T or F.
            pinfo->_fields.add(pszName, 'C', 1, 0);
            break;
        case KrpTableMode::Write:
            if (FIELD4* pfield = FieldOf(pinfo, pszName)) f4assign(pfield, bValue ? "T" : "F");
            break;
        case KrpTableMode::Read:
            // Only a leading 'T' reads as true; 'F', a blank or any other character gives false.
            if (FIELD4* pfield = FieldOf(pinfo, pszName)) bValue = f4ptr(pfield)[0] == 'T';
            break;
        case KrpTableMode::Reset:
            bValue = false;
            break;
        case KrpTableMode::NameOnly:
            break;
    }
}

void KrpTableTag(KrpTableInfo* pinfo, const char* pszName, const char* pszExpr,
                 const char* pszFilter, bool bUnique, bool bDescending) {
    // Tags matter only while defining; every other mode ignores them.
    if (pinfo->_mode != KrpTableMode::Define) return;
    // Every tag leaves deleted records out, so they appear only in __FREE. For example, the filter
    // "AMT>0" becomes "(AMT>0).AND.(.NOT. DELETED())".
    KrString strFilter = ".NOT. DELETED()";
    if (pszFilter != nullptr && pszFilter[0] != '\0') {
        strFilter = KrString("(") + pszFilter + ").AND.(.NOT. DELETED())";
    }
    // Unique and descending are passed on as 25 and 10, or as 0 when not set.
    pinfo->_tags.add(pszName, pszExpr, strFilter, bUnique ? 25 : 0, bDescending ? 10 : 0);
}
