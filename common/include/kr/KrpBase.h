// The database of the DBF table layer: one directory, one xBase engine context, the tables
// opened in it and the lock nesting that lets several table operations share one set of locks.
#pragma once

#include "kr/HybridList.h"
#include "kr/KrString.h"
#include "xbase/xbase_api.h"

// Constructed, opened once with its directory, used by its table objects and closed before it
// is destroyed; closing it closes every handle its tables share. The pool must exist before the
// first KrpBase is constructed. An object and its tables are used by one thread; only the
// process-wide registry of names is shared, under its own lock.
class KrpBase {
public:
    KrpBase();
    ~KrpBase();  // Close
    KrpBase(const KrpBase&) = delete;
    KrpBase& operator=(const KrpBase&) = delete;

    // Registers the object under pszName, keeps the directory with "/" appended (when not empty
    // and not already there; the case is kept), sets the context's read-only mode and automatic
    // unlocking and installs DatabaseErrorHook. False, and nothing changed, when the object is
    // already open, another open KrpBase has the name, the context cannot be set up, or
    // bObjectStore asks for the object store, which this library does not offer.
    bool Open(const char* pszName, const char* pszDirectory, bool bObjectStore, bool bReadOnly);
    // When open: removes the name from the registry, closes every table of the open-table map
    // and the context, and empties the map and the hopeless set. A later Open starts afresh.
    void Close();

    // The open KrpBase registered under pszName; null when there is none.
    static KrpBase* Find(const char* pszName);

    // Lock nesting: the EndTxn that brings the count back to 0 writes pending record changes and
    // releases every lock of the context. An EndTxn without a BeginTxn is reported as a broken
    // invariant and leaves the count at 0.
    void BeginTxn();
    void EndTxn();

    // The open-table map: table path (directory + table name, compared byte by byte) to the
    // handle that every table object of that path shares.
    // The shared handle of pszPath; null when the table is not open.
    DATA4* FindTable(const char* pszPath) const;
    // Enters pszPath -> pdata; false, keeping the handle already entered, when the path is there.
    bool EnterTable(const char* pszPath, DATA4* pdata);
    // Frees the blocks of pszPath's handle, closes it and takes it out of the map; true when the
    // table was open.
    bool CloseTable(const char* pszPath);

    // The hopeless set: paths of tables that could not be opened and are not tried again.
    void AddHopeless(const char* pszPath);
    bool IsHopeless(const char* pszPath) const;

    // The engine context of the tables; valid from construction to Close and again after Open.
    CODE4* GetCode4() { return &_code4; }
    const char* GetName() const { return _strName; }
    const char* GetDirectory() const { return _strDirectory; }
    bool IsOpen() const { return _bOpen; }
    bool IsReadOnly() const { return _bReadOnly; }

private:
    struct OpenTable : HybridListElement<KrString> {
        DATA4* _pdata = nullptr;
    };

    bool InitContext();

    CODE4 _code4{};
    KrString _strName;
    KrString _strDirectory;
    HybridList<KrString, OpenTable> _listTables{true, SortMode::AscendingAfterEqual};
    HybridList<KrString> _listHopeless{true, SortMode::AscendingAfterEqual};
    bool _bOpen = false;
    bool _bReadOnly = false;
    unsigned long _ulTxnCount = 0;
};
