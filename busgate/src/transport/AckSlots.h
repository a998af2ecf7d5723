// The 64 acknowledgement slots in which the acknowledgements of broadcast telegrams from one
// station wait up to AckDelay ms to be sent together. AddAck, ClearAckSlots and AckSlotsInUse
// are in FdlTransport.h.
#pragma once

#include <cstdint>

// Counts every slot in use down by ulElapsedMs and marks it due below 1 ms; then queues the due
// slots from the read index on, in order, up to the first one that is not due (timer thread).
void AgeAckSlots(uint32_t ulElapsedMs);
