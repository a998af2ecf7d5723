// The server's driver messages, served by the main loop one per pass.
#pragma once

#include "DriverTelegrams.h"

// Reads one message from the driver queue when any is waiting and serves it.
void ServeDriverQueue();

// Serves one message: queues its telegrams on bus 255, returns its list to the server, answers
// object readings and stop requests (type 127). A file-transfer record (type 24) is kept for the
// station's file.
void ServeDriverMessage(const DriverMessage& msg);
