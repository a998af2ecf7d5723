// libFuzzer entry point for received telegrams. The input's first byte chooses the bus (bit 0)
// and whether the driver counts as connected to the server (bit 1, so the records are read into
// updates; with no server to take them they go nowhere); the rest is the telegram. The transport
// is the protocol tests' stand-in.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "BusgateGlobals.h"
#include "FdlProtocol.h"
#include "ProtocolTransportFake.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The driver reports what it does on standard output; keep the terminal quiet and runs fast.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size - 1 > std::numeric_limits<uint16_t>::max()) return 0;
    ResetTransportFake();
    g_bServerConnected.store((data[0] & 2) != 0);
    ProcessTelegram(data[0] & 1, data + 1, static_cast<uint16_t>(size - 1));
    return 0;
}
