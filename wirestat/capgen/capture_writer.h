// Writes capture files of made-up Ethernet frames: the monitor's tests, benchmark and demo replay
// them.
#pragma once

#include <pcap/pcap.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>

using Ipv4 = std::array<uint8_t, 4>;  // octets in transmission order

struct FrameSpec {
    uint16_t usEtherType = 0x0800;
    uint8_t bIpHeaderWords = 5;  // the IPv4 header length in 32-bit words
    uint8_t bProtocol = 6;
    Ipv4 src{};
    Ipv4 dst{};
    uint16_t usSrcPort = 0;
    uint16_t usDstPort = 0;
    uint32_t ulWireLength = 60;  // the length on the wire the file records
    uint32_t ulCaptured = 64;    // bytes kept, at most the snapshot and the wire length
};

class CaptureWriter {
public:
    // Creates or replaces the file; Ok() tells whether that worked.
    explicit CaptureWriter(const std::filesystem::path& file, int nSnapshot = 64);
    bool Ok() const { return _pDumper != nullptr; }

    // Appends one frame captured at the given time (seconds and microseconds).
    void Write(const FrameSpec& frame, int64_t llSeconds, int32_t lMicroseconds);

private:
    struct DeadCloser {
        void operator()(pcap_t* p) const { pcap_close(p); }
    };
    struct DumperCloser {
        void operator()(pcap_dumper_t* p) const { pcap_dump_close(p); }
    };
    int _nSnapshot;
    std::unique_ptr<pcap_t, DeadCloser> _pDead;
    std::unique_ptr<pcap_dumper_t, DumperCloser> _pDumper;
};
