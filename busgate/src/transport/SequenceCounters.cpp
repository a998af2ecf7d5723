// The per-type sequence counters that every telegram the driver builds draws from.
#include <atomic>

#include "FdlTransport.h"
#include "linkcore/telegram.h"

namespace {
std::atomic<uint8_t> g_aucTeleCount[BLOCK_TYPE_COUNT];
}

void ClearSequenceCounters() {
    for (auto& ucCount : g_aucTeleCount) ucCount.store(0, std::memory_order_relaxed);
}

uint8_t NextSequence(uint8_t ucType) {
    if (ucType >= BLOCK_TYPE_COUNT) return 0;
    return g_aucTeleCount[ucType].fetch_add(1, std::memory_order_relaxed);
}

uint8_t SequenceCounter(uint8_t ucType) {
    return ucType < BLOCK_TYPE_COUNT ? g_aucTeleCount[ucType].load(std::memory_order_relaxed) : 0;
}
