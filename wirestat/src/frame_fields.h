// What the monitor reads of a captured Ethernet frame.
#pragma once

#include <cstdint>
#include <span>

#include "connection_key.h"

// The IPv4 fields of a frame. Only frames of type IPv4 whose header lies within the captured
// bytes give fields; the ports are 0 unless the protocol is TCP or UDP and the two port fields
// were captured (a long IP header may push them past a short snapshot).
struct FrameFields {
    bool bIpv4 = false;
    ConnectionKey key;
};

FrameFields ParseFrame(std::span<const uint8_t> captured);
