// The work-out thread: hands every telegram of the receive ring to the protocol.
#pragma once

// Takes every telegram waiting in the receive ring, in order, and decodes each (one pass of the
// work-out thread). A telegram the protocol rejects is dropped alone; the telegrams behind it
// are still decoded.
void WorkOutPass();
