// The argument of a table class's Exchange method and the functions that Exchange calls once per
// field and tag: one list of fields and tags serves to define, read, write and clear a record.
#pragma once

#include "kr/KrString.h"
#include "xbase/xbase_api.h"

enum class KrpTableMode {
    Read = 0,      // current record to the members
    Write = 1,     // members to the current record, which is marked changed
    NameOnly = 2,  // only the table name
    Define = 3,    // collect the fields and tags
    Reset = 4,     // clear the members
};

// What one Exchange call works on. The field and tag lists are filled in Define mode only; the
// handle is read in Read and Write mode and must then be open.
struct KrpTableInfo {
    KrpTableInfo(CODE4* pcode4, DATA4** ppdata, KrpTableMode mode)
        : _pcode4(pcode4), _ppdata(ppdata), _fields(*pcode4), _tags(*pcode4), _mode(mode) {}

    CODE4* _pcode4;
    DATA4** _ppdata;  // the table handle of the object whose Exchange runs
    Field4info _fields;
    Tag4info _tags;
    KrpTableMode _mode;
    KrString _strName;
};

// The table's name (its file name without directory and extension); stored in Define and
// NameOnly mode.
void KrpTableName(KrpTableInfo* pinfo, const char* pszName);

// A numeric field of uLen digits without decimals (chType 'N' or 'F').
void KrpTableFld(KrpTableInfo* pinfo, long& lValue, const char* pszName, char chType,
                 unsigned int uLen);
// A numeric field of uLen characters with uDec decimals.
void KrpTableFld(KrpTableInfo* pinfo, double& dValue, const char* pszName, char chType,
                 unsigned int uLen, unsigned int uDec);
// A character field of uLen characters. Written cut to the width; read with leading and trailing
// blanks, tabs, CR and LF removed.
void KrpTableFld(KrpTableInfo* pinfo, KrString& strValue, const char* pszName, unsigned int uLen);
// A character field of one character, "T" or "F".
void KrpTableFld(KrpTableInfo* pinfo, bool& bValue, const char* pszName);

// A tag of the table's index. Every tag hides deleted records: the filter becomes
// "(" + filter + ").AND.(.NOT. DELETED())", or ".NOT. DELETED()" when pszFilter is null or empty.
void KrpTableTag(KrpTableInfo* pinfo, const char* pszName, const char* pszExpr,
                 const char* pszFilter, bool bUnique, bool bDescending);
