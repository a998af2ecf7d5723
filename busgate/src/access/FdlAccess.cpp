// The driver's requests to the CPs: opening the bus channels, the bus parameters, SAP activation,
// arming receive resources and requests that wait for their confirmation.
#include "FdlAccess.h"

#include <atomic>
#include <cstring>

#include "AccessTrace.h"
#include "BusgateGlobals.h"
#include "Cp.h"
#include "FdlDebug.h"
#include "FdlRb.h"
#include "Handle.h"
#include "platform/clock.h"

namespace {

constexpr int kSapCount = 64;
// The datalogger's SAP tags of a failed request with confirmation.
constexpr uint8_t kTagWriteFailed = 20;
constexpr uint8_t kTagNoConfirmation = 21;

// Taken by one request with confirmation at a time.
std::atomic_flag s_bRequestBusy;

// The activation blocks of the SAP list, each replaced by its confirmation (start-up only).
fdl_rb s_aSapActivate[kSapCount];
// The await-indication blocks of each bus by SAP, written by that bus's receiver.
fdl_rb s_aAwaitIndication[kBusCount][kSapCount];

bool IsBus(int nBus) { return nBus >= 0 && nBus < kBusCount; }

// Holds the busy flag for one request; a raised error frees it too.
class RequestBusy {
public:
    RequestBusy() {
        while (s_bRequestBusy.test_and_set(std::memory_order_acquire)) plat::SleepMs(30);
    }
    ~RequestBusy() { s_bRequestBusy.clear(std::memory_order_release); }
    RequestBusy(const RequestBusy&) = delete;
    RequestBusy& operator=(const RequestBusy&) = delete;
};

}  // namespace

const char* AccessPointName(char chBoardLetter) {
    switch (chBoardLetter) {
        case 'A':
            return "/CP_L2_1:/FLC";
        case 'B':
            return "/CP_L2_2:/FLC";
        default:
            return nullptr;
    }
}

bool OpenBusChannels(int nBus, char chBoardLetter) {
    const char* pszName = AccessPointName(chBoardLetter);
    if (!IsBus(nBus) || pszName == nullptr) return false;
    const int nReceive = Cp::ihi_open(pszName);
    if (nReceive < 0) return false;
    // The CP is open now, so the second channel cannot fail.
    const int nSend = Cp::ihi_open(pszName);
    g_aBus[nBus].nReceive.store(nReceive);
    g_aBus[nBus].nSend.store(nSend);
    return true;
}

int ReadOwnAddress(int nBus) {
    if (!IsBus(nBus) || g_aBus[nBus].nSend.load() < 0) return -1;
    fdl_rb rb;
    FdlBuildReadBusParams(rb._ab);
    if (RequestWithConfirmation(g_aBus[nBus].nSend.load(), rb._ab) != 1) return -1;
    // A negative confirmation carries no bus parameters.
    if (FdlGet16(rb._ab, FDL_RB_LINK_STATUS) != FDL_LS_OK) return -1;
    return rb._ab[FDL_RB_DATA1 + 1];
}

void ActivateSaps(int nBus, const uint8_t* pucSaps, int cSaps) {
    if (!IsBus(nBus)) return;
    const int nSend = g_aBus[nBus].nSend.load();
    for (int i = 0; i < cSaps && i < kSapCount; ++i) {
        FdlBuildSapActivate(s_aSapActivate[i]._ab, pucSaps[i]);
        RequestWithConfirmation(nSend, s_aSapActivate[i]._ab);
    }
}

void AwaitIndication(int nBus, uint8_t ucSap) {
    if (!IsBus(nBus) || ucSap >= kSapCount) {
        FdlTrace("AwaitIndication: no SAP %d on bus %d", ucSap, nBus);
        return;
    }
    fdl_rb& rb = s_aAwaitIndication[nBus][ucSap];
    FdlBuildAwaitIndication(rb._ab, ucSap);
    Handle::ihi_write(g_aBus[nBus].nReceive.load(), &rb);
}

int RequestWithConfirmation(int nChannel, uint8_t* pbBlock) {
    const RequestBusy busy;
    fdl_rb rb;
    std::memcpy(rb._ab, pbBlock, FDL_RB_SIZE);
    const int nWrite = Handle::ihi_write(nChannel, &rb);
    if (nWrite < 0) {
        DataLogRequestFailure(kTagWriteFailed, nWrite, nChannel, nullptr);
        return nWrite;
    }
    uint8_t* pbConfirmation = nullptr;
    const int nResult = ihi_read(nChannel, true, &pbConfirmation);
    if (nResult == 1) {
        std::memcpy(pbBlock, pbConfirmation, FDL_RB_SIZE);
    } else {
        DataLogRequestFailure(kTagNoConfirmation, nResult, nChannel, pbBlock);
    }
    return nResult;
}
