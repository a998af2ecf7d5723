#include "DelayByte.h"

#include <algorithm>

namespace {

constexpr uint16_t kMaxPlainSeconds = 120;
constexpr uint16_t kHalfMinute = 30;
constexpr uint8_t kHalfMinutesFlag = 0x80;
constexpr uint16_t kMaxHalfMinutes = 0x7F;

}  // namespace

uint8_t EncodeDelay(uint16_t usSeconds) {
    if (usSeconds <= kMaxPlainSeconds) return static_cast<uint8_t>(usSeconds);
    // More half-minutes than 7 bits hold would run into the flag and come out as a short delay.
    const uint16_t usHalfMinutes = std::min<uint16_t>(usSeconds / kHalfMinute, kMaxHalfMinutes);
    return static_cast<uint8_t>(kHalfMinutesFlag | usHalfMinutes);
}

uint16_t DecodeDelay(uint8_t ucDelay) {
    if (ucDelay & kHalfMinutesFlag)
        return static_cast<uint16_t>((ucDelay & kMaxHalfMinutes) * kHalfMinute);
    return ucDelay;
}
