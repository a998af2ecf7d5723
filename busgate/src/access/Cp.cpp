// The CPs: opening an access point and the pump thread between the library and the channels.
#include "Cp.h"

#include <cstdlib>
#include <mutex>

#include "AccessTrace.h"
#include "BusgateGlobals.h"
#include "CpTables.h"
#include "FdlAccess.h"
#include "FdlTexts.h"
#include "Handle.h"
#include "linkcore/linkcore.h"
#include "platform/clock.h"

namespace {

// The longest rest of a pump, and so the longest it takes to see StopFlag.
constexpr uint16_t kPumpWaitMs = 10;

// Link states of a received block that are not logged as errors: ok, the remote station's
// negative acknowledgements (ue, rr) and 11. An absent station (na) is logged, so that the log
// tells which station did not answer.
bool IsQuietLinkStatus(uint16_t usStatus) {
    return usStatus == FDL_LS_OK || usStatus == FDL_LS_UE || usStatus == FDL_LS_RR ||
           usStatus == 11;
}

// Ends the CP threads at process end before anything that was built after the library's first
// open is destroyed (exit handlers and destructors run in reverse order of their registration).
// Registered after the access library's first open, so it runs before the library's own tables
// are destroyed at process end: the CPs leave their buses while the library still knows them.
void CloseCpsAtExit() {
    static std::once_flag s_once;
    std::call_once(s_once, [] { std::atexit([] { CpTables::Global().CloseCps(); }); });
}

}  // namespace

int Cp::ihi_open(const char* pszName) {
    CpTables& tables = CpTables::Global();
    const std::lock_guard lockOpen(tables._mtxOpen);
    Cp* pcp = nullptr;
    {
        const std::shared_lock lock(tables._mtx);
        pcp = tables._listCp.Find(KrString(pszName));
    }
    if (pcp == nullptr) {
        FdlTrace("creating CP object %s", pszName);
        auto pcpNew = std::make_unique<Cp>();
        pcpNew->_key = pszName;
        if (!pcpNew->Open(pszName)) {
            FdlTrace("open CP %s failed", pszName);
            return -1;
        }
        FdlTrace("add new CP %s", pszName);
        pcp = pcpNew.get();
        const std::unique_lock lock(tables._mtx);
        tables._listCp.Insert(pcpNew.release());
    }
    return Handle::CreateHandle(pcp);
}

Cp::~Cp() { Close(); }

bool Cp::Open(const char* pszName) {
    _nScpHandle = SCP_open(pszName);
    if (_nScpHandle < 0) {
        LogLibraryError("SCP_open");
        return false;
    }
    CloseCpsAtExit();
    _thread = std::thread(&Cp::CpThread, this);
    _threadSend = std::thread(&Cp::CpSendThread, this);
    return true;
}

void Cp::Close() {
    EndThread();
    if (_nScpHandle >= 0) SCP_close(_nScpHandle);
    _nScpHandle = -1;
}

void Cp::EndThread() {
    _bEndThread.store(true);
    if (_thread.joinable()) _thread.join();
    if (_threadSend.joinable()) _threadSend.join();
}

Handle* Cp::Adopt(std::unique_ptr<Handle> phandle) {
    _vecHandles.push_back(std::move(phandle));
    return _vecHandles.back().get();
}

// One block per 10 ms each way would cap a bus at a hundred telegrams a second: every indication
// costs a re-armed receive request on the way out. The pumps move each block as soon as it is
// there and rest only while nothing moves.
void Cp::CpThread() {
    while (StopFlag.load() == 0 && !_bEndThread.load()) {
        ReceiveOne(kPumpWaitMs);
    }
}

void Cp::CpSendThread() {
    while (StopFlag.load() == 0 && !_bEndThread.load()) {
        bool bGot = false;
        const fdl_rb rb = _queueSend.TryGet(kPumpWaitMs, bGot);
        if (bGot) Send(rb);
    }
}

void Cp::Send(const fdl_rb& rb) {
    FdlTraceBlock("CpThread-send", rb._ab, _nScpHandle);
    FdlTraceDump(rb._ab);
    if (SCP_send(_nScpHandle, FDL_RB_SIZE, const_cast<uint8_t*>(rb._ab)) < 0) {
        LogLibraryError("SCP_send");
    }
}

void Cp::ReceiveOne(uint16_t usWaitMs) {
    fdl_rb rb{};
    uint16_t usLength = 0;
    if (SCP_receive(_nScpHandle, usWaitMs, &usLength, FDL_RB_SIZE, rb._ab) < 0) {
        LogLibraryError("SCP_receive");
        // A library that fails at once would otherwise spin this thread.
        plat::SleepMs(usWaitMs);
        return;
    }
    if (usLength == 0) return;
    const uint16_t usStatus = FdlGet16(rb._ab, FDL_RB_LINK_STATUS);
    if (!IsQuietLinkStatus(usStatus)) {
        const char* pszText = LinkStatusText(usStatus);
        FdlTrace("rem_add %d, ssap %d, dsap %d: Error(%d) %s", rb._ab[FDL_RB_REM_ADD],
                 rb._ab[FDL_RB_SSAP], rb._ab[FDL_RB_DSAP], usStatus,
                 pszText != nullptr ? pszText : "");
    }
    AddReceivedRb(this, rb);
    FdlTraceBlock("CpThread-recv", rb._ab, _nScpHandle);
    FdlTraceDump(rb._ab);
}
