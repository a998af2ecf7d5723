// A remembered position in a DBF table: a record, and the tag and key it was found through.
#pragma once

#include "kr/KrString.h"

// Filled by the positioning operations of KrpTableBase. Record number 0 means not positioned;
// a key set by Top makes Skip move only among the records of that key.
struct KrpTableIterator {
    bool IsPositioned() const { return _lRecNo != 0; }

    long _lRecNo = 0;
    KrString _strTag;  // empty: record-number order
    KrString _strKey;
};
