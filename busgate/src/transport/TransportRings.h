// The driver's telegram rings: one transmit ring per bus and the receive ring of both buses.
// A thread takes a ring as a shared pointer for the time it uses it, so that the shut-down
// sequence can release the rings while a thread still finishes a step.
#pragma once

#include <cstdint>
#include <memory>

#include "transport/TelegramRing.h"

// Null while the ring does not exist (bus without send channel, before start-up, after shut-down).
std::shared_ptr<TelegramRing> TransmitRing(int nBus);
std::shared_ptr<TelegramRing> ReceiveRing();

// Receive ring elements: [length][bus][data]; transmit ring elements: [length][data].
constexpr uint32_t kReceiveHeaderWords = 2;
constexpr uint32_t kTransmitHeaderWords = 1;
