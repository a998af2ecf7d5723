/*
 * Reads one frame with pcap_next_ex, maps its result to a ReadResult, and counts the frame on the
 * monitor after the optional pacer has waited.
 */
#include "capture_reader.h"

#include <cstdio>
#include <span>

#include "adapter_monitor.h"

ReadResult ReadFrame(pcap_t* pHandle, AdapterMonitor& monitor, FramePacer* pPacer) {
    pcap_pkthdr* pHeader = nullptr;
    const u_char* pbData = nullptr;
    switch (pcap_next_ex(pHandle, &pHeader, &pbData)) {
        case 1:
            break;
        case 0:
            return ReadResult::NoFrame;
        case PCAP_ERROR_BREAK:
            return ReadResult::End;
        default:
            std::printf("Error reading the packets: %.200s\r\n", pcap_geterr(pHandle));
            monitor.MarkCaptureError();
            return ReadResult::Error;
    }
    // Pacing before counting puts a replayed frame's bytes into the second that matches its
    // recorded offset.
    if (pPacer != nullptr) pPacer->Await(pHeader->ts);
    monitor.CountFrame(std::span<const uint8_t>(pbData, pHeader->caplen), pHeader->len);
    return ReadResult::Frame;
}
