// The frames of wirestat-capgen's demonstration traffic; the monitor's program test replays its
// TCP transfer, so that what it expects is what the demonstration shows.
#pragma once

#include <cstdint>

#include "capture_writer.h"

constexpr int64_t kDemoStartSecond = 1767225600;  // 2026-01-01 00:00:00 UTC

// 500 full frames a second, one every 2 ms.
constexpr int kDemoTcpFramesPerSecond = 500;
constexpr FrameSpec kDemoTcp{.bProtocol = 6,
                             .src = {192, 168, 10, 21},
                             .dst = {192, 168, 10, 5},
                             .usSrcPort = 49152,
                             .usDstPort = 445,
                             .ulWireLength = 1514};
constexpr FrameSpec kDemoUdp{.bProtocol = 17,
                             .src = {192, 168, 10, 30},
                             .dst = {239, 1, 2, 3},
                             .usSrcPort = 5004,
                             .usDstPort = 5004,
                             .ulWireLength = 1342};
constexpr FrameSpec kDemoPing{
    .bProtocol = 1, .src = {192, 168, 10, 5}, .dst = {192, 168, 10, 1}, .ulWireLength = 98};
constexpr FrameSpec kDemoArp{.usEtherType = 0x0806, .ulWireLength = 60};
