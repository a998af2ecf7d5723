// The general interrogation: a request (start-up, a station that came back, the G key) becomes
// driver message 17 in the driver's own queue; once that message has gone out as a telegram the
// interrogation is pending, and it is asked again every 5000 ms, at most 5 times, until a station
// answers with an initial update. Requests and answers come from other threads than the pass.
#pragma once

#include <cstdint>

inline constexpr uint32_t kInterrogationRepeatMs = 5000;
inline constexpr uint32_t kInterrogationRepeats = 5;

// The interrogation telegram has gone out at tick ulNowMs (main loop).
void MarkInterrogationPending(uint32_t ulNowMs);

// An initial update arrived: no request, nothing pending, no further repeats (work-out thread).
void InterrogationAnswered();

// The main loop's step at tick ulNowMs: a request, or a repeat that is due, writes message 17.
void ServeInterrogation(uint32_t ulNowMs);
