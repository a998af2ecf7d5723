/*
 * Converts between a BusFrame and its datagram. EncodeFrame writes every field as given, without
 * checking. DecodeFrame first checks the header size, magic, version, kind, source address,
 * payload limit and exact datagram size. Then it checks the rule for each kind, and only then does
 * it fill a frame. A malformed datagram of any kind ends as nothing, never as a partial frame.
 */
#include "bus_frame.h"

#include <algorithm>
#include <cstring>

namespace linkcore {
namespace {

constexpr uint8_t kMagic[4] = {'F', 'D', 'L', 'B'};
constexpr uint8_t kMaxAddress = 126;

enum : size_t {
    kOffVersion = 4,
    kOffKind = 5,
    kOffSourceAddress = 6,
    kOffSourceSap = 7,
    kOffDestinationSap = 8,
    kOffLinkStatus = 9,
    kOffRequestId = 10,
    kOffPayloadLength = 14,
};

// Kinds are 1 to 3 without gaps, so a range test is enough; a new kind after kSdn must change this
// test.
bool KnownKind(uint8_t kind) {
    return kind >= static_cast<uint8_t>(FrameKind::kSdaRequest) &&
           kind <= static_cast<uint8_t>(FrameKind::kSdn);
}

}  // namespace

std::vector<uint8_t> EncodeFrame(const BusFrame& frame) {
    std::vector<uint8_t> datagram(kFrameHeaderSize + frame.payload.size());
    std::memcpy(datagram.data(), kMagic, sizeof kMagic);
    datagram[kOffVersion] = kFrameVersion;
    datagram[kOffKind] = static_cast<uint8_t>(frame.kind);
    datagram[kOffSourceAddress] = frame.sourceAddress;
    datagram[kOffSourceSap] = frame.sourceSap;
    datagram[kOffDestinationSap] = frame.destinationSap;
    datagram[kOffLinkStatus] = frame.linkStatus;
    for (size_t i = 0; i < 4; ++i) {
        // The id goes out least-significant byte first: 0x01020304 becomes 04 03 02 01.
        datagram[kOffRequestId + i] = static_cast<uint8_t>(frame.requestId >> (8 * i));
    }
    // Only 16 bits of the length are written; the caller's limit of 246 fits in the low byte.
    datagram[kOffPayloadLength] = static_cast<uint8_t>(frame.payload.size());
    datagram[kOffPayloadLength + 1] = static_cast<uint8_t>(frame.payload.size() >> 8);
    std::copy(frame.payload.begin(), frame.payload.end(), datagram.begin() + kFrameHeaderSize);
    return datagram;
}

std::optional<BusFrame> DecodeFrame(std::span<const uint8_t> datagram) {
    if (datagram.size() < kFrameHeaderSize) return std::nullopt;
    if (std::memcmp(datagram.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    // Reading the length before the other checks is possible because the size is already at least
    // 16.
    const size_t stPayload = datagram[kOffPayloadLength] | (datagram[kOffPayloadLength + 1] << 8);
    const uint8_t kind = datagram[kOffKind];
    if (datagram[kOffVersion] != kFrameVersion || !KnownKind(kind) ||
        datagram[kOffSourceAddress] > kMaxAddress || stPayload > kFrameMaxPayload ||
        datagram.size() != kFrameHeaderSize + stPayload) {
        return std::nullopt;
    }
    BusFrame frame;
    frame.kind = static_cast<FrameKind>(kind);
    frame.linkStatus = datagram[kOffLinkStatus];
    const bool bAnswer = frame.kind == FrameKind::kSdaAnswer;
    // An answer must carry no payload, and the other kinds must carry link status 0.
    if ((bAnswer && stPayload != 0) || (!bAnswer && frame.linkStatus != 0)) return std::nullopt;
    frame.sourceAddress = datagram[kOffSourceAddress];
    frame.sourceSap = datagram[kOffSourceSap];
    frame.destinationSap = datagram[kOffDestinationSap];
    for (size_t i = 0; i < 4; ++i) {
        // This builds on requestId starting at 0 in a new frame.
        frame.requestId |= static_cast<uint32_t>(datagram[kOffRequestId + i]) << (8 * i);
    }
    frame.payload.assign(datagram.begin() + kFrameHeaderSize, datagram.end());
    return frame;
}

}  // namespace linkcore
