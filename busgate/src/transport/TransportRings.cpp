// Creation and release of the telegram rings.
#include "transport/TransportRings.h"

#include <mutex>

#include "BusgateGlobals.h"
#include "FdlTransport.h"

namespace {

// The mutex guards only the pointers. The rings' words are guarded by their own atomic positions
// and busy marks.
struct Rings {
    std::mutex mutex;
    std::shared_ptr<TelegramRing> apTransmit[kBusCount];
    std::shared_ptr<TelegramRing> pReceive;
};

Rings& TheRings() {
    // A function-local static is built once, on first use, and C++ makes that first construction
    // thread-safe.
    static Rings rings;
    return rings;
}

}  // namespace

std::shared_ptr<TelegramRing> TransmitRing(int nBus) {
    if (nBus < 0 || nBus >= kBusCount) return nullptr;
    std::lock_guard lock(TheRings().mutex);
    return TheRings().apTransmit[nBus];
}

std::shared_ptr<TelegramRing> ReceiveRing() {
    std::lock_guard lock(TheRings().mutex);
    return TheRings().pReceive;
}

bool CreateReceiveRing(uint32_t ulBytes) {
    // The ring is allocated before the lock is taken. Any ring it replaces lives on until its last
    // shared holder lets go.
    auto pRing = TelegramRing::Create(ulBytes);
    if (!pRing) return false;
    std::lock_guard lock(TheRings().mutex);
    TheRings().pReceive = std::move(pRing);
    return true;
}

bool CreateTransmitRing(int nBus, uint32_t ulBytes) {
    if (nBus < 0 || nBus >= kBusCount) return false;
    auto pRing = TelegramRing::Create(ulBytes);
    if (!pRing) return false;
    std::lock_guard lock(TheRings().mutex);
    TheRings().apTransmit[nBus] = std::move(pRing);
    return true;
}

void FreeRings() {
    std::lock_guard lock(TheRings().mutex);
    // Drops only the table's references; a thread that holds a copy keeps its ring until its step
    // ends.
    for (auto& pRing : TheRings().apTransmit) pRing.reset();
    TheRings().pReceive.reset();
}
