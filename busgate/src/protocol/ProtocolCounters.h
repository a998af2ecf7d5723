// Counters of the protocol, for the info display and for tests.
#pragma once

#include <cstdint>

// Received telegrams not decoded to their end: a source address of 64 or above, a block type the
// driver does not know, a record whose length does not fit its block or the telegram, a rejected
// initial update. Each costs only its own telegram.
uint32_t DroppedTelegrams();
