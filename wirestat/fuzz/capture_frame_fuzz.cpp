// libFuzzer entry point for captured frames: the input is a capture file, read frame by frame
// through the same path as a live capture and counted on an adapter, whose second is then closed.
#include <pcap/pcap.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "adapter_monitor.h"
#include "capture_reader.h"
#include "kr/KrGranularity.h"

namespace {

constexpr int kMaxFrames = 4096;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    KrGranularity::_AllocMem(0x4000000);
    // Capture errors are printed; keep the terminal quiet and the runs fast.
    if (std::freopen("/dev/null", "w", stdout) == nullptr) return 0;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* pFile = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (pFile == nullptr) return 0;
    char achError[PCAP_ERRBUF_SIZE];
    pcap_t* pHandle = pcap_fopen_offline(pFile, achError);  // owns the file from here
    if (pHandle == nullptr) {
        std::fclose(pFile);
        return 0;
    }
    AdapterMonitor monitor("fuzz0", "", 100.0);
    for (int n = 0; n < kMaxFrames && ReadFrame(pHandle, monitor, nullptr) == ReadResult::Frame;
         ++n) {
    }
    pcap_close(pHandle);
    (void)monitor.OneSecondUpdate();
    monitor.ResetStatistics();
    return 0;
}
