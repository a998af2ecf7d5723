// The channels: writing to a CP, reading what came back, and routing received blocks.
#include "Handle.h"

#include <mutex>
#include <shared_mutex>

#include "AccessTrace.h"
#include "Cp.h"
#include "CpTables.h"
#include "FdlAccess.h"

// The CP adopts the channel before the channel enters the table, so every table entry already has
// an owner. The number is the new count minus 1, taken under the exclusive lock. Two channels
// created at the same time therefore always get different numbers.
int Handle::CreateHandle(Cp* pcp) {
    Handle* phandle = pcp->Adopt(std::make_unique<Handle>(pcp));
    CpTables& tables = CpTables::Global();
    const std::unique_lock lock(tables._mtx);
    tables._arrHandles.Add(phandle);
    return tables._arrHandles.GetCount() - 1;
}

int Handle::ihi_write(int nChannel, const fdl_rb* prb) {
    Handle& handle = CpTables::Global().GetHandle(nChannel);
    FdlTraceBlock("Handle::ihi_write", prb->_ab, nChannel);
    // The service code is stored before the block is queued. That way, a confirmation that comes
    // back on the CP's thread already finds this channel in FindReceiver.
    handle._usServiceCode.store(FdlGet16(prb->_ab, FDL_RB_SERVICE));
    handle._pcp->_queueSend.Put(*prb);
    return 0;
}

int Handle::ihi_read(int nChannel, fdl_rb* prb) { return ihi_read(nChannel, prb, 0); }

int Handle::ihi_read(int nChannel, fdl_rb* prb, uint32_t ulWaitMs) {
    Handle& handle = CpTables::Global().GetHandle(nChannel);
    bool bGot = false;
    *prb = handle._queueReceive.TryGet(ulWaitMs, bGot);
    // Without a block the result is 0, and the value TryGet handed back has been copied into *prb.
    if (!bGot) return 0;
    FdlTraceBlock("Handle::ihi_read", prb->_ab, nChannel);
    return 1;
}

namespace {

bool IsSendDataIndication(const fdl_rb& rb, uint16_t usService) {
    return rb._ab[FDL_RB_OPCODE] == FDL_OPCODE_INDICATION &&
           (usService == FDL_SDA || usService == FDL_SDN || usService == 127);
}

// The channel of pcp that waits for rb; null when none does.
Handle* FindReceiver(Cp* pcp, const fdl_rb& rb, uint16_t usService) {
    const bool bIndication = IsSendDataIndication(rb, usService);
    CpTables& tables = CpTables::Global();
    const std::shared_lock lock(tables._mtx);
    // Every channel is scanned in number order and the first match wins. If two channels of one CP
    // last wrote the same service code, the one with the lower number gets the block.
    for (int nChannel = 0; nChannel < tables._arrHandles.GetCount(); ++nChannel) {
        Handle* phandle = tables._arrHandles.GetAt(nChannel);
        if (phandle->_pcp != pcp) continue;
        const uint16_t usWritten = phandle->_usServiceCode.load();
        // Take a send-data indication on a CP whose receive channel last wrote 31: it goes to that
        // channel. The confirmation of a bus-parameter read (service 11) goes to the channel that
        // last wrote 11.
        if (usWritten == usService || (usWritten == FDL_AWAIT_INDICATION && bIndication)) {
            return phandle;
        }
    }
    return nullptr;
}

}  // namespace

void AddReceivedRb(Cp* pcp, const fdl_rb& rb) {
    const uint16_t usService = FdlGet16(rb._ab, FDL_RB_SERVICE);
    Handle* phandle = FindReceiver(pcp, rb, usService);
    if (phandle == nullptr) {
        FdlTrace("SCP_receive: unexpected service code: %d", usService);
        return;
    }
    FdlTrace(
        "AddReceivedRb: service code %d stimmt \xFC"
        "berein",
        usService);
    // The block is queued by copy, so the caller's rb may be reused as soon as this returns.
    phandle->_queueReceive.Put(rb);
}
