// What is read of a frame, and that nothing is read past the captured bytes.
#include "frame_fields.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// An Ethernet frame with an IPv4 header of nWords words and ports behind it, cut to stCaptured.
std::vector<uint8_t> Frame(uint16_t usType, uint8_t bProtocol, int nWords, size_t stCaptured) {
    // 128 zero bytes. The EtherType goes big-endian at 12–13, version 4 and header length nWords
    // at 14, the protocol at 23, the source at 26–29 and the destination at 30–33.
    std::vector<uint8_t> bytes(128, 0);
    bytes[12] = static_cast<uint8_t>(usType >> 8);
    bytes[13] = static_cast<uint8_t>(usType);
    bytes[14] = static_cast<uint8_t>(0x40 | nWords);
    bytes[23] = bProtocol;
    const uint8_t abAddrs[] = {10, 1, 2, 3, 192, 168, 0, 200};
    std::copy(std::begin(abAddrs), std::end(abAddrs), bytes.begin() + 26);
    // Ports follow the 14-byte Ethernet header and the IP header: 5 words put them at 34, and 15
    // words put them at 74, past a 64-byte capture.
    const size_t stPorts = 14 + 4 * static_cast<size_t>(nWords);
    bytes[stPorts] = 0x1F;  // 8080
    bytes[stPorts + 1] = 0x90;
    bytes[stPorts + 3] = 53;
    bytes.resize(stCaptured);
    return bytes;
}

TEST(FrameFields, ReadsIpv4HeadersWithinTheCapturedBytesOnly) {
    struct Case {
        const char* pszWhat;
        std::vector<uint8_t> frame;
        bool bIpv4;
        int32_t lProtocol;
        uint16_t usSrcPort, usDstPort;
    };
    // 38 bytes end right after both ports (34 + 4), 37 cuts off the last port byte, and 33 stops
    // one byte short of the full destination address.
    const Case cases[] = {
        {"tcp", Frame(0x0800, 6, 5, 64), true, 6, 8080, 53},
        {"udp with the ports just captured", Frame(0x0800, 17, 5, 38), true, 17, 8080, 53},
        {"udp with the ports cut off", Frame(0x0800, 17, 5, 37), true, 17, 0, 0},
        {"ip options push the ports past the snapshot", Frame(0x0800, 6, 15, 64), true, 6, 0, 0},
        {"icmp has no ports", Frame(0x0800, 1, 5, 64), true, 1, 0, 0},
        {"header cut before the destination", Frame(0x0800, 6, 5, 33), false, 0, 0, 0},
        {"arp", Frame(0x0806, 6, 5, 64), false, 0, 0, 0},
        {"ipv6", Frame(0x86DD, 6, 5, 64), false, 0, 0, 0},
        {"ipv4 type but version 6 inside",
         [] {
             auto f = Frame(0x0800, 6, 5, 64);
             // Version nibble 6 under an IPv4 EtherType.
             f[14] = 0x65;
             return f;
         }(),
         false, 0, 0, 0},
        {"runt", Frame(0x0800, 6, 5, 10), false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const FrameFields fields = ParseFrame(c.frame);
        EXPECT_EQ(fields.bIpv4, c.bIpv4) << c.pszWhat;
        EXPECT_EQ(fields.key._lProtocol, c.lProtocol) << c.pszWhat;
        EXPECT_EQ(fields.key._usSrcPort, c.usSrcPort) << c.pszWhat;
        EXPECT_EQ(fields.key._usDstPort, c.usDstPort) << c.pszWhat;
    }
}

TEST(FrameFields, AddressesKeepTheFirstOctetInTheLowestByte) {
    const FrameFields fields = ParseFrame(Frame(0x0800, 6, 5, 64));
    EXPECT_EQ(fields.key._ulSrcAddr, 0x0302010Au);
    EXPECT_EQ(fields.key._ulDstAddr, 0xC800A8C0u);
}

}  // namespace
