// Keys of the adapter's four lists of tracked traffic.
#pragma once

#include <cstdint>

// An IPv4 address as the four header bytes read as a little-endian number: the first octet is
// the least significant byte, and lists sort by this number.
using IpAddress = uint32_t;

// An address pair: the destination in the upper half, the source in the lower.
inline int64_t AddressPairKey(IpAddress ulSrc, IpAddress ulDst) {
    return static_cast<int64_t>((static_cast<uint64_t>(ulDst) << 32) | ulSrc);
}

// A connection. Two keys name the same connection when all 16 bytes are equal.
struct ConnectionKey {
    int32_t _lProtocol = 0;
    IpAddress _ulSrcAddr = 0;
    IpAddress _ulDstAddr = 0;
    uint16_t _usSrcPort = 0;
    uint16_t _usDstPort = 0;
};
static_assert(sizeof(ConnectionKey) == 16);

// Source address, source port, destination address, destination port, then the protocol with
// UDP (17) before TCP (6) before any other, the others by number.
struct ConnectionKeyOrder {
    static int ProtocolRank(int32_t lProtocol) {
        return lProtocol == 17 ? 0 : lProtocol == 6 ? 1 : 2;
    }
    static bool Less(const ConnectionKey& a, const ConnectionKey& b) {
        if (a._ulSrcAddr != b._ulSrcAddr) return a._ulSrcAddr < b._ulSrcAddr;
        if (a._usSrcPort != b._usSrcPort) return a._usSrcPort < b._usSrcPort;
        if (a._ulDstAddr != b._ulDstAddr) return a._ulDstAddr < b._ulDstAddr;
        if (a._usDstPort != b._usDstPort) return a._usDstPort < b._usDstPort;
        const int nRankA = ProtocolRank(a._lProtocol);
        const int nRankB = ProtocolRank(b._lProtocol);
        if (nRankA != nRankB) return nRankA < nRankB;
        return a._lProtocol < b._lProtocol;
    }
};
