/*
 * Pulls the IPv4 protocol, addresses and TCP or UDP ports from the fixed offsets of an Ethernet
 * frame; anything that is not IPv4 returns default fields.
 */
#include "frame_fields.h"

namespace {

// Offsets in an Ethernet frame carrying IPv4.
constexpr size_t kEtherTypeAt = 12;
constexpr size_t kIpAt = 14;
constexpr size_t kProtocolAt = 23;
constexpr size_t kSrcAddrAt = 26;
constexpr size_t kDstAddrAt = 30;
// 14 bytes of Ethernet header plus the 20-byte IPv4 header without options.
constexpr size_t kIpHeaderEnd = 34;
constexpr uint16_t kEtherTypeIpv4 = 0x0800;

uint16_t BigEndian16(const uint8_t* pb) { return static_cast<uint16_t>(pb[0] << 8 | pb[1]); }

IpAddress Address(const uint8_t* pb) {
    return static_cast<IpAddress>(pb[0]) | static_cast<IpAddress>(pb[1]) << 8 |
           static_cast<IpAddress>(pb[2]) << 16 | static_cast<IpAddress>(pb[3]) << 24;
}

}  // namespace

FrameFields ParseFrame(std::span<const uint8_t> captured) {
    FrameFields fields;
    if (captured.size() < kIpHeaderEnd) return fields;
    const uint8_t* pb = captured.data();
    if (BigEndian16(pb + kEtherTypeAt) != kEtherTypeIpv4 || (pb[kIpAt] >> 4) != 4) return fields;
    fields.bIpv4 = true;
    fields.key._lProtocol = pb[kProtocolAt];
    fields.key._ulSrcAddr = Address(pb + kSrcAddrAt);
    fields.key._ulDstAddr = Address(pb + kDstAddrAt);
    if (fields.key._lProtocol == 6 || fields.key._lProtocol == 17) {
        // The low nibble is the header length in 32-bit words: 5 puts the ports at 14 + 20 = 34,
        // and 15 puts them at 74, past a 64-byte snapshot.
        const size_t stPortsAt = kIpAt + 4 * (pb[kIpAt] & 0x0F);
        if (stPortsAt + 4 <= captured.size()) {
            fields.key._usSrcPort = BigEndian16(pb + stPortsAt);
            fields.key._usDstPort = BigEndian16(pb + stPortsAt + 2);
        }
    }
    return fields;
}
