// A DBF table as a class: a subclass declares one member per field and lists its fields and tags
// in Exchange; the layer defines, creates, rebuilds, reads and writes the table through that list.
#pragma once

#include <functional>
#include <vector>

#include "kr/KrString.h"
#include "kr/KrpBase.h"
#include "kr/KrpTableInfo.h"
#include "kr/KrpTableIterator.h"
#include "xbase/xbase_api.h"

// Each operation except Skip, Unlock, Flush, Reset, Close and the two lock waits opens the table
// first (Init) and fails when it cannot. The modifying ones fail at once in a read-only database,
// run inside one BeginTxn/EndTxn of the KrpBase and lock every record they change, so their locks
// last until the outermost EndTxn. Engine errors are cleared before an operation returns.
//
// Tags are named by text; a null or empty tag means record-number order. Deleted records stay in
// the file, listed by the tag "__FREE" (key RECNO()), and are taken again by the next append.
//
// The object borrows its KrpBase, which must outlive it; table objects of one path share the
// handle kept by the KrpBase, and so share one current record. One thread uses them.
class KrpTableBase {
public:
    KrpTableBase(KrpBase* pbase, bool bReadMembers, bool bCreateOrAdjust,
                 unsigned long ulLockTimeoutMs);
    KrpTableBase(const KrpTableBase&) = delete;
    KrpTableBase& operator=(const KrpTableBase&) = delete;

    // Lists name, fields and tags through KrpTableName, KrpTableFld and KrpTableTag, in file
    // order. Empty here.
    virtual void Exchange(KrpTableInfo* pinfo);

protected:
    // Opens the table (creating, rebuilding and indexing it when allowed); see KrpTableInit.cpp.
    virtual bool Init();
    // Takes the lowest deleted record back: locked, recalled and blanked, it becomes current.
    // False when there is none or it cannot be locked.
    virtual bool Recall();

public:
    virtual ~KrpTableBase();

    // The first record of the tag (of the key, which must then match exactly). The iterator
    // takes tag (a null tag keeps the iterator's own) and key; on failure its record number
    // becomes 0.
    virtual bool Top(KrpTableIterator& it, const char* pszTag, const char* pszKey = nullptr);
    virtual bool Bottom(KrpTableIterator& it, const char* pszTag);
    // Moves lCount records on in the iterator's tag; with a key, only forward and only among the
    // records of that key. On failure the iterator is no longer positioned.
    virtual bool Skip(KrpTableIterator& it, long lCount);
    // Finds the key in the tag. bPartial also accepts the entry after the key; a key beyond the
    // last entry then leaves the table on the tag's last record and gives false. Unsuccessful
    // searches leave the iterator unchanged.
    virtual bool Search(const char* pszTag, const char* pszKey, KrpTableIterator& it,
                        bool bPartial);
    virtual bool Search(const char* pszTag, const char* pszKey, bool bPartial);
    virtual bool Remove(KrpTableIterator& it);
    // Deletes the first record whose key matches exactly, after reading it into the members.
    virtual bool Remove(const char* pszTag, const char* pszKey);
    // Deletes every record under a lock of the whole table; false when that lock is not had.
    virtual bool RemoveAll();
    // Deletes every record of the key (every record of the tag without one) that can be locked;
    // true when one was deleted.
    virtual bool RemoveAll(const char* pszTag, const char* pszKey);
    // Poll for the lock of the whole table or one record for at most the lock time-out; a time-out
    // writes a line to the error output.
    virtual bool WaitForLockAll();
    virtual bool WaitForLock(unsigned long ulRecNo);
    virtual void Unlock();
    // True when the iterator's record cannot be reached or is marked deleted.
    virtual bool IsDeleted(KrpTableIterator& it);
    // Closes the table's shared handle when strName is this table's name (or empty); a later
    // operation opens it again. Other objects of the same table open it again too.
    virtual bool Close(KrString strName);
    // Stores a record while keeping at most lMaxRecords live records, in which pszTag's key is
    // unique: a record with the same key is overwritten, otherwise a new or free record is taken,
    // or, when the table is full, the first record of pszTag. pRecord: GetRecordWidth() bytes;
    // null takes the members.
    virtual bool AddToRingBuffer(const char* pszTag, long lMaxRecords, KrpTableIterator& it,
                                 void* pRecord);
    virtual bool AddToRingBuffer(const char* pszTag, long lMaxRecords, void* pRecord);
    // Appends a record (a free one first) and positions the iterator on it in its tag.
    virtual bool Add(KrpTableIterator& it);
    // Appends a record (a free one first) from pRecord, GetRecordWidth() bytes including the
    // deletion mark, or from the members when pRecord is null. It stays current and locked.
    virtual bool Add(void* pRecord);
    // Copies the iterator's record, GetRecordWidth() bytes, to pchBuffer.
    virtual bool ReadRecord(char* pchBuffer, KrpTableIterator& it);
    virtual unsigned int GetRecordWidth();
    // The current record of the shared handle; valid until the table is closed.
    virtual char* GetRecordBuffer();
    // Adds the members as a record unless the key is found in the tag.
    virtual bool AddIfUnique(const char* pszTag, const char* pszKey);
    virtual bool Read(KrpTableIterator& it);
    // The current record to the members.
    virtual bool Read();
    virtual bool Write(KrpTableIterator& it);
    // The members to the current record, under its lock.
    virtual bool Write();
    // Live records: all records less the deleted ones.
    virtual long GetCount();
    // Records of the key in the tag; without key every entry of the tag (all records for none).
    virtual long GetCount(const char* pszTag, const char* pszKey);
    virtual void Reset();
    virtual void Flush();

private:
    enum class Adjusted { Unchanged, Rebuilt, Failed };

    // Init's work when the table is not open yet: open, create or rebuild, index, enter the
    // handle in the database's map.
    bool OpenAndIndex();
    // Rebuilds the open table when its fields differ from the definition; closes the handle
    // unless the table is unchanged.
    Adjusted AdjustDbStruct(Field4info& fields);
    // Whether the table's fields differ from the definition; vecOldField gets, per defined field,
    // the position of the existing field of that name, or -1.
    bool DefinitionDiffers(Field4info& fields, std::vector<int>& vecOldField);
    void ReportFailure(const char* pszDebugLine, const char* pszBoxText);
    // Creates the table's index under the table's lock-all, or opens the one another process is
    // creating meanwhile.
    bool CreateIndex(KrpTableInfo& info);
    bool CreateOrOpenIndex(KrpTableInfo& info);

    // Whether the handle is (still) open; forgets it when another object closed it.
    bool HandleIsOpen();
    void ReleaseLocks();
    // Takes the lock-all of the open handle within the lock time-out; reports when not had.
    bool PollForLockAll();
    void RunExchange(KrpTableMode mode);
    void ReadMembers();
    // The current record to the members, remembering it as this object read it.
    void LoadMembers();
    // The members to the current record, which the lock has just read afresh: only the fields
    // whose members changed since this object read the record are written, so that what another
    // program wrote meanwhile into the others stays. Without a remembered read every field is
    // written.
    void StoreMembers();
    bool SelectTag(const char* pszTag);
    bool GoTo(long lRecNo);
    bool GoToIterator(KrpTableIterator& it);
    bool HasCurrentRecord();
    // The iterator takes the current record (reading the members) when bFound, else record 0.
    bool Land(KrpTableIterator& it, bool bFound);
    // Visits the entries of the key (all entries without one) in the selected order; gives their
    // number.
    long WalkEntries(const char* pszKey, const std::function<void(long)>& visit);
    void StoreKept(const std::vector<char>& vecKept, long lRecNo);

    DATA4* _pdata = nullptr;  // shared with the KrpBase's open-table map
    KrpBase* _pbase;
    bool _bReadMembers;
    bool _bCreateOrAdjust;
    unsigned long _ulLockTimeoutMs;
    bool _bLocked = false;
    std::vector<char> _vecReadRecord;  // the current record as LoadMembers found it
    long _lReadRecNo = 0;              // its record number; 0: none remembered
    KrString _strName;
    KrString _strPath;  // directory + name, the key of the open-table map
};
