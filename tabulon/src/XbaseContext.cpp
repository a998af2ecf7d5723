/*
 * Sets up the engine context on construction, raising an error on failure, and undoes it on
 * destruction; XbaseTable::Close clears its pointer, so it closes once.
 */
#include "XbaseContext.h"

#include "kr/KrThrow.h"

XbaseContext::XbaseContext() {
    if (code4initLow(&_code, nullptr, xbase::kApiVersion, sizeof(CODE4)) < 0) {
        KrThrow("cannot initialise the xBase engine");
    }
    _code.autoOpen = 0;
}

XbaseContext::~XbaseContext() { code4initUndo(&_code); }

int XbaseTable::Close() {
    if (_pdata == nullptr) return 0;
    int nResult = d4close(_pdata);
    _pdata = nullptr;
    return nResult;
}
