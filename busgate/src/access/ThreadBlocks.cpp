// The calling thread's own request block, and the reads into it.
#include <cstdint>
#include <memory>
#include <mutex>

#include "BusgateGlobals.h"
#include "FdlAccess.h"
#include "Handle.h"
#include "kr/HybridList.h"
#include "platform/process.h"

namespace {

constexpr uint32_t kWaitStepMs = 20;

struct ThreadBlock : HybridListElement<uint32_t> {
    fdl_rb _rb{};
};

// The blocks by thread id (sort mode 0), built on first use; the list owns them.
struct ThreadBlocks {
    std::mutex _mtx;
    HybridList<uint32_t, ThreadBlock> _list{true, SortMode::AscendingAfterEqual};
};

fdl_rb* OwnBlock() {
    static ThreadBlocks s_blocks;
    const uint32_t ulThread = plat::CurrentThreadId();
    {
        const std::lock_guard lock(s_blocks._mtx);
        if (ThreadBlock* pblock = s_blocks._list.Find(ulThread)) return &pblock->_rb;
    }
    auto pblock = std::make_unique<ThreadBlock>();
    pblock->_key = ulThread;
    fdl_rb* prb = &pblock->_rb;
    {
        const std::lock_guard lock(s_blocks._mtx);
        s_blocks._list.Insert(pblock.release());
    }
    FdlTrace("neuer Fdl_rb angelegt");
    return prb;
}

}  // namespace

int ihi_read(int nChannel, bool bWait, uint8_t** ppbBlock) {
    fdl_rb* prb = OwnBlock();
    *ppbBlock = prb->_ab;
    if (!bWait) return Handle::ihi_read(nChannel, prb);
    // Waiting on the queue rather than sleeping between looks: a bus carries hundreds of
    // telegrams a second, and each one that waited 20 ms would hold up the next.
    for (;;) {
        if (Handle::ihi_read(nChannel, prb, kWaitStepMs) != 0) return 1;
        if (StopFlag.load() != 0) return 0;
    }
}
