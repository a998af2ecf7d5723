/*
 * Builds each made-up frame in a zeroed buffer and appends it through libpcap's dump writer with
 * the given time. The buffer gets Ethernet addresses and type, an IPv4 header with length, TTL,
 * protocol and addresses, and the two port numbers where the header length places them. The dead
 * Ethernet handle opened in the constructor supplies the file's link type and snapshot length.
 * Callers check Ok() before writing, as capgen's main does.
 */
#include "capture_writer.h"

#include <algorithm>
#include <vector>

CaptureWriter::CaptureWriter(const std::filesystem::path& file, int nSnapshot)
    : _nSnapshot(nSnapshot), _pDead(pcap_open_dead(DLT_EN10MB, nSnapshot)) {
    if (_pDead) _pDumper.reset(pcap_dump_open(_pDead.get(), file.c_str()));
}

void CaptureWriter::Write(const FrameSpec& frame, int64_t llSeconds, int32_t lMicroseconds) {
    // The buffer has at least 128 bytes even for a smaller snapshot. A 15-word header puts the
    // ports at offsets 74 to 77, still inside it.
    std::vector<uint8_t> bytes(std::max<size_t>(_nSnapshot, 128), 0);
    for (int i = 0; i < 12; ++i) bytes[i] = static_cast<uint8_t>(0x02 + i);  // MAC addresses
    bytes[12] = static_cast<uint8_t>(frame.usEtherType >> 8);
    bytes[13] = static_cast<uint8_t>(frame.usEtherType);
    uint8_t* pIp = bytes.data() + 14;
    pIp[0] = static_cast<uint8_t>(0x40 | (frame.bIpHeaderWords & 0x0F));
    // The IP total length is the wire length less the 14-byte Ethernet header, so 1514 gives 1500.
    // A wire length of 14 or less gives 0 instead of wrapping around.
    const uint32_t ulIpLength = frame.ulWireLength > 14 ? frame.ulWireLength - 14 : 0;
    pIp[2] = static_cast<uint8_t>(ulIpLength >> 8);
    pIp[3] = static_cast<uint8_t>(ulIpLength);
    pIp[8] = 64;
    pIp[9] = frame.bProtocol;
    std::copy(frame.src.begin(), frame.src.end(), pIp + 12);
    std::copy(frame.dst.begin(), frame.dst.end(), pIp + 16);
    // Ports follow the IPv4 header: 5 words put them 20 bytes after the IP start, at frame offset
    // 34.
    uint8_t* pPorts = pIp + 4 * (frame.bIpHeaderWords & 0x0F);
    if (pPorts + 4 <= bytes.data() + bytes.size()) {
        pPorts[0] = static_cast<uint8_t>(frame.usSrcPort >> 8);
        pPorts[1] = static_cast<uint8_t>(frame.usSrcPort);
        pPorts[2] = static_cast<uint8_t>(frame.usDstPort >> 8);
        pPorts[3] = static_cast<uint8_t>(frame.usDstPort);
    }
    pcap_pkthdr header{};
    header.ts.tv_sec = static_cast<time_t>(llSeconds);
    header.ts.tv_usec = lMicroseconds;
    header.len = frame.ulWireLength;
    // Only caplen bytes of the buffer go to the file, while len keeps the wire length. For
    // kDemoTcp with the default snapshot this is min(64, 1514, 64) = 64.
    header.caplen =
        std::min({frame.ulCaptured, frame.ulWireLength, static_cast<uint32_t>(_nSnapshot)});
    pcap_dump(reinterpret_cast<u_char*>(_pDumper.get()), &header, bytes.data());
}
