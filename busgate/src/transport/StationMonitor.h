// Alive monitoring: the station timers of both buses, StatList, the station state table and the
// SAP list. The contract calls are in FdlTransport.h; these are the transport's own.
#pragma once

#include <cstdint>

constexpr int kMaxStations = 64;  // station timers and states exist for addresses/indexes 0..63

// Counts the timers of the StatList stations down by ulElapsedMs on each bus with a send channel;
// a timer that runs out re-evaluates its station (timer thread).
void CountDownStationTimers(uint32_t ulElapsedMs);

// Milliseconds left on the station timer (0: not alive on that bus).
int32_t StationTimer(int nBus, uint8_t ucAddress);
bool StationAliveOn(int nBus, uint8_t ucAddress);

// A type 2 telegram to this station was confirmed: StatList flag 2 (answered).
void MarkStationAnswered(uint8_t ucAddress);

// StatList: its length and entries (flag 1 not heard of since start or since lost, 2 answered).
int StatCounter();
uint8_t StatListAddress(int nEntry);
uint8_t StatListFlag(int nEntry);

// The state (bit 0 alive on bus 0, bit 1 alive on bus 1) of server station index 0..63.
uint16_t StationState(int nIndex);
