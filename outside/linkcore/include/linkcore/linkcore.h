// The FDL access library: request blocks exchanged with an access point of a virtual field bus.
//
// Each opened access point is one station on one bus: a Unix datagram socket
// "$FDLBUS_DIR/<bus>/<address>" (see the module's README for the folder, the configuration file
// that maps access-point names to a bus and an own address, and the frames on the bus). Requests
// go in with SCP_send; their confirmations, and the indications of telegrams that arrive on an
// activated SAP with an armed receive resource, come out with SCP_receive. The calls are
// thread-safe; a handle is used by one pump thread at a time in the driver, but nothing breaks
// when several threads call.
#pragma once

#include <cstdint>

extern "C" {

// Opens the access point: a name of the configuration file (for example "/CP_L2_1:/FLC") or the
// direct form "fdl:<bus>:<address>" (address 0 to 126), which needs no configuration. Returns a
// handle (0 or above), or -1 with SCP_get_errno() telling why.
[[nodiscard]] int SCP_open(const char* pszName);

// Leaves the bus: the station's socket is removed, so that other stations see it as absent.
int SCP_close(int nHandle);

// Hands one request block (usLength bytes, at least FDL_RB_SIZE) to the access point. Returns 0,
// or -1 with SCP_get_errno(). The block is copied; the caller may reuse it at once.
[[nodiscard]] int SCP_send(int nHandle, uint16_t usLength, uint8_t* pbBlock);

// Takes the next confirmation or indication into pbBlock (usBufLength bytes, at least
// FDL_RB_SIZE). usTimeoutMs 0 looks once; otherwise waits up to that many milliseconds.
// *pusDataLength is FDL_RB_SIZE when a block came, 0 when nothing was waiting. Returns 0, or -1
// with SCP_get_errno().
[[nodiscard]] int SCP_receive(int nHandle, uint16_t usTimeoutMs, uint16_t* pusDataLength,
                              uint16_t usBufLength, uint8_t* pbBlock);

// Error number of the calling thread's last failed call (the numbers of linkcore/scp_errors.h);
// SCP_ERR_SYSTEM means that errno tells the cause.
int SCP_get_errno(void);

// Datagrams dropped by this access point because their sender is no station of the bus or they
// are not well-formed frames.
uint32_t SCP_dropped_count(int nHandle);

}  // extern "C"
