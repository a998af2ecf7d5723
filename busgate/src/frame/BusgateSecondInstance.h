// What a second Busgate does with the running one: it attaches to the server as the driver
// "BUSGATE_G" and writes into the running driver's queue. Each returns the exit code.
#pragma once

#include <cstdint>

// Asks the running driver to stop.
int RemoveRunningDriver();

// Asks the running driver for the status and value of objects usFirst to usLast and prints each
// answer as it comes; waits about a minute at most.
int QueryRunningDriver(uint16_t usFirst, uint16_t usLast);
