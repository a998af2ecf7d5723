// The frame that stations exchange on the bus: one datagram each, little-endian.
//
// | offset | width | content                                                         |
// |--------|-------|-----------------------------------------------------------------|
// | 0      | 4     | magic "FDLB"                                                    |
// | 4      | byte  | version: 1                                                      |
// | 5      | byte  | kind: 1 SDA request, 2 SDA answer, 3 SDN                        |
// | 6      | byte  | source station address (0..126)                                 |
// | 7      | byte  | source SAP                                                      |
// | 8      | byte  | destination SAP                                                 |
// | 9      | byte  | link status (SDA answer; 0 in the other kinds)                  |
// | 10     | u32   | request id: chosen by the SDA sender, repeated by its answer    |
// | 14     | u16   | payload length (0..246; 0 in an SDA answer)                     |
// | 16     | ...   | payload: the telegram                                           |
//
// A datagram is a frame only when its size is exactly 16 + payload length and every field above
// holds one of its values.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace linkcore {

enum class FrameKind : uint8_t { kSdaRequest = 1, kSdaAnswer = 2, kSdn = 3 };

constexpr uint8_t kFrameVersion = 1;
constexpr size_t kFrameHeaderSize = 16;
constexpr size_t kFrameMaxPayload = 246;
constexpr size_t kFrameMaxSize = kFrameHeaderSize + kFrameMaxPayload;

struct BusFrame {
    FrameKind kind = FrameKind::kSdn;
    uint8_t sourceAddress = 0;
    uint8_t sourceSap = 0;
    uint8_t destinationSap = 0;
    uint8_t linkStatus = 0;
    uint32_t requestId = 0;
    std::vector<uint8_t> payload;
};

// The datagram of a frame; the caller keeps the payload within kFrameMaxPayload.
std::vector<uint8_t> EncodeFrame(const BusFrame& frame);

// The frame in a datagram, or nothing when the datagram is not a well-formed frame.
std::optional<BusFrame> DecodeFrame(std::span<const uint8_t> datagram);

}  // namespace linkcore
