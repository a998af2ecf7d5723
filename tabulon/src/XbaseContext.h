// An xBase engine context (CODE4) owned for its whole life, and a table closed with its owner.
#pragma once

#include "xbase/xbase_api.h"

class XbaseContext {
public:
    // Production indexes are never opened: the converter reads and writes data and memo files
    // only. Raises an error when the engine refuses the context.
    XbaseContext();
    ~XbaseContext();
    XbaseContext(const XbaseContext&) = delete;
    XbaseContext& operator=(const XbaseContext&) = delete;

    CODE4& Get() { return _code; }

private:
    CODE4 _code;
};

// Closes the table (writing what is pending) when it goes out of scope.
class XbaseTable {
public:
    explicit XbaseTable(DATA4* pdata = nullptr) : _pdata(pdata) {}
    ~XbaseTable() { Close(); }
    XbaseTable(const XbaseTable&) = delete;
    XbaseTable& operator=(const XbaseTable&) = delete;

    DATA4* Get() const { return _pdata; }
    // Gives the table up without closing it (to a call that closes it).
    DATA4* Release() {
        DATA4* pdata = _pdata;
        _pdata = nullptr;
        return pdata;
    }
    void Reset(DATA4* pdata) {
        Close();
        _pdata = pdata;
    }
    // Closes now; gives the engine's result (0 when there was no table).
    int Close();

private:
    DATA4* _pdata;
};
