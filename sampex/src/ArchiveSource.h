// Opening an archive table for a pass: the path split into folder and table name, the archive
// table set "DOARCH" of the process, and the table with its index in the default tag's order.
#pragma once

#include <memory>
#include <string>

#include "kr/KrpBase.h"
#include "xbase/xbase_api.h"

struct ArchivePath {
    std::string strDirectory;  // up to and including the last '/', or empty
    std::string strTable;      // the rest without its last four characters (the extension)
};

// False when the file name part has no more than four characters, so no table name remains.
bool SplitArchivePath(const std::string& strSource, ArchivePath& path);

// The archive table set of a process: opened as "DOARCH" on the folder of the first archive it
// is asked for and kept until the holder ends, so later archives in other folders use the first
// folder's set. The passes read through its engine context.
class ArchiveBaseHolder {
public:
    ArchiveBaseHolder() = default;
    ArchiveBaseHolder(const ArchiveBaseHolder&) = delete;
    ArchiveBaseHolder& operator=(const ArchiveBaseHolder&) = delete;

    // The set, opened on strDirectory when there is none yet; null when it cannot be opened.
    KrpBase* OpenArchiveBase(const std::string& strDirectory);
    KrpBase* Base() { return _pBase.get(); }

private:
    std::unique_ptr<KrpBase> _pBase;
};

// One pass's view of an archive table: the table and its index (created with the single tag
// TIME when the index file is missing), positioned on the first record of the default tag. Closes
// the index and then the table when it ends.
//
// When the default tag is one of the archive's own time-ordered tags (PTIDTIME, TIMEPTID or TIME
// with the filter ".NOT. DELETED()") and bAllowRecordOrder is set, the cursor visits the same
// records, those not deleted, in record order instead: a tag walk costs a locked index step and a
// record read per record, a walk in record order reads the file in large blocks. The passes then
// settle the order within a time stamp themselves (InRecordOrder).
class ArchiveCursor {
public:
    ArchiveCursor(CODE4* pCode4, const ArchivePath& path, bool bAllowRecordOrder = true);
    ~ArchiveCursor();
    ArchiveCursor(const ArchiveCursor&) = delete;
    ArchiveCursor& operator=(const ArchiveCursor&) = delete;

    bool IsOpen() const { return _pData != nullptr; }
    DATA4* Data() { return _pData; }
    // True when the cursor stands on a record; Next moves to the following one.
    bool AtRecord() { return _bPositioned && d4eof(_pData) == 0; }
    void Next();
    long RecordCount() { return d4recCountDo2(_pData); }
    bool InRecordOrder() const { return _bRecordOrder; }

private:
    void OpenOrCreateIndex(const std::string& strTablePath);
    void SkipDeleted();

    CODE4* _pCode4;
    DATA4* _pData = nullptr;
    INDEX4* _pIndex = nullptr;
    bool _bPositioned = false;
    bool _bRecordOrder = false;
};

// True for the archive's own tags: PTIDTIME, TIMEPTID or TIME with their expressions and the
// filter that leaves deleted records out (case and blanks aside).
bool IsArchiveTimeTag(TAG4* pTag);
