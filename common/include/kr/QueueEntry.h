// The record of the drivers' internal message queues.
#pragma once

#include <cstdint>

// A removal from an empty queue yields three zero words.
struct QueueEntry {
    int32_t _lKind;
    int32_t _lValue1;
    int32_t _lValue2;
};
