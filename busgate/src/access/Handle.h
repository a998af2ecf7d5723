// The channels of the access layer: numbered logical channels on the CPs, each with its own
// receive queue.
#pragma once

#include <atomic>
#include <cstdint>

#include "FdlRb.h"
#include "kr/KrQueue.h"

class Cp;

// A channel's number is its index in the process-wide channel table, which is appended to while
// the CPs are opened and never shrinks. Every call below may run on any thread.
class Handle {
public:
    // The last written service code before any write: no confirmation matches it.
    static constexpr uint16_t kNoService = 0xFFFF;

    explicit Handle(Cp* pcp) : _pcp(pcp) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    // Appends a channel on pcp to the table; its number.
    static int CreateHandle(Cp* pcp);

    // Queues a copy of the block for the CP to send and remembers its service code; returns 0. A
    // number outside the table raises "Arrayindex too large." (so do the other calls).
    static int ihi_write(int nChannel, const fdl_rb* prb);

    // Takes the next received block of the channel into *prb without waiting: 1; 0, with *prb
    // zero-filled, when none is there.
    static int ihi_read(int nChannel, fdl_rb* prb);
    // As ihi_read, waiting up to ulWaitMs for a block to come.
    static int ihi_read(int nChannel, fdl_rb* prb, uint32_t ulWaitMs);

    Cp* const _pcp;
    // Put into by the CP's thread, taken from by the channel's user.
    KrQueue<fdl_rb> _queueReceive{false};
    std::atomic<uint16_t> _usServiceCode{kNoService};
};

// Hands a block that came in on pcp to the first channel of pcp (in number order) whose last
// written service code is the block's, or that armed await-indication requests (service 31) when
// the block is an indication of send data (opcode 2, service 0, 1 or 127). A block that no channel
// waits for is traced and dropped.
void AddReceivedRb(Cp* pcp, const fdl_rb& rb);

// Handle::ihi_read into the calling thread's own block, whose address *ppbBlock receives; the
// block stays the thread's for the life of the process. With bWait it waits in steps of at most
// 20 ms until a block came (1) or StopFlag is set (0); a block that comes is taken at once.
int ihi_read(int nChannel, bool bWait, uint8_t** ppbBlock);
