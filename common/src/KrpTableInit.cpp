// Opening a table on first use: the shared handle when another object has it open, else the
// file, created or rebuilt to the class's definition when allowed, and its index.
#include <algorithm>

#include "kr/KrDebugOutput.h"
#include "kr/KrpTableBase.h"
#include "platform/clock.h"
#include "platform/message_box.h"

bool KrpTableBase::Init() {
    if (HandleIsOpen()) return true;
    if (!_pbase->IsOpen()) return false;
    KrpTableInfo info(_pbase->GetCode4(), &_pdata, KrpTableMode::NameOnly);
    Exchange(&info);
    _strName = info._strName;
    _strPath = KrString(_pbase->GetDirectory()) + _strName;

    bool bOk = false;
    if (!_pbase->IsHopeless(_strPath)) {
        _pdata = _pbase->FindTable(_strPath);
        bOk = _pdata != nullptr || OpenAndIndex();
    }
    if (!bOk) {
        // Tried once per database: later operations fail here without touching the disk.
        _DebugOutput("KrpTableBase::Init-Hopeless");
        _pbase->AddHopeless(_strPath);
    }
    if (_pdata != nullptr) d4unlock(_pdata);
    return bOk;
}

bool KrpTableBase::OpenAndIndex() {
    CODE4* pcode4 = _pbase->GetCode4();
    _DebugOutput(KrString("SearchTable failed: ") + _strPath);
    KrpTableInfo info(pcode4, &_pdata, KrpTableMode::Define);
    // The free list comes first, so that it is the index's first tag.
    info._tags.add("__FREE", "RECNO()", "DELETED()", 0, 0);
    _DebugOutput("KrpTableBase::Init()-1");
    Exchange(&info);
    _DebugOutput("KrpTableBase::Init()-2");

    _DebugOutput("KrpTableBase::Init()-3");
    _pdata = d4open(pcode4, _strPath);
    _DebugOutput("KrpTableBase::Init()-4");
    if (_bCreateOrAdjust && !_pbase->IsReadOnly()) {
        if (_pdata == nullptr) {
            _DebugOutput("KrpTableBase::Init()-5");
            _pdata = d4create(pcode4, _strPath, info._fields.fields(), nullptr);
            _DebugOutput("KrpTableBase::Init()-6");
        } else if (AdjustDbStruct(info._fields) == Adjusted::Rebuilt) {
            _DebugOutput("KrpTableBase::Init()-7");
            _pdata = d4open(pcode4, _strPath);
            _DebugOutput("KrpTableBase::Init()-8");
        }
        if (_pdata == nullptr) {
            ReportFailure(
                KrString("KrpTableBase::Init() : d4.create or AdjustDbStruct failed") + _strPath,
                "Error creating database file\n");
            return false;
        }
        ReleaseLocks();
    }
    if (_pdata == nullptr) return false;

    if (i4open(_pdata, _strPath) == nullptr) {
        if (_pbase->IsReadOnly() || !CreateIndex(info)) {
            if (!_pbase->IsReadOnly()) {
                ReportFailure(KrString("KrpTableBase::Init() : i4.create failed: ") + _strPath,
                              "Error creating index file\n");
            }
            d4close(_pdata);
            _pdata = nullptr;
            return false;
        }
    }
    _pbase->EnterTable(_strPath, _pdata);
    return true;
}

bool KrpTableBase::CreateIndex(KrpTableInfo& info) {
    // The new index is filled from the records under the table's lock-all. Without it another
    // process that opened the half-filled index (after a rebuild it is missing for everybody)
    // could append meanwhile: the fill would enter that record with its still blank keys, the
    // appender's own maintenance would enter it too, and its later write would replace only one
    // of the two entries. Appends wait for a lock-all.
    if (!PollForLockAll()) return false;
    const bool bOk = CreateOrOpenIndex(info);
    ReleaseLocks();
    return bOk;
}

bool KrpTableBase::CreateOrOpenIndex(KrpTableInfo& info) {
    if (i4create(_pdata, _strPath, info._tags.tags()) != nullptr) return true;
    CODE4* pcode4 = _pbase->GetCode4();
    if (error4code(pcode4) != xbase::kErrAccess) return false;
    // Another process creates the same index at this moment (after a rebuild both find it
    // missing): its index is opened once it is there, within the lock time-out.
    const uint32_t ulStart = plat::GetTickCount();
    for (uint32_t ulPauseMs = 1; plat::GetTickCount() - ulStart <= _ulLockTimeoutMs;
         ulPauseMs = std::min<uint32_t>(ulPauseMs * 2, 32)) {
        plat::SleepMs(ulPauseMs);
        error4set(pcode4, 0);
        if (i4open(_pdata, _strPath) != nullptr) return true;
    }
    return false;
}

void KrpTableBase::ReportFailure(const char* pszDebugLine, const char* pszBoxText) {
    CODE4* pcode4 = _pbase->GetCode4();
    const int nErrCode = error4code(pcode4);
    _DebugOutput(pszDebugLine);
    error4describeDefault(pcode4, nErrCode, 0, "KrpTableBase::Init()", _strPath, nullptr);
    const KrString strText = KrString(pszBoxText) + _strPath + "\n" + error4text(pcode4, nErrCode);
    plat::MessageBox("KrpTableBase", static_cast<const char*>(strText), plat::BoxIcon::None);
}
