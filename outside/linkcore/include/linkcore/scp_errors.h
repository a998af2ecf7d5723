// Error numbers of the FDL access library (SCP_get_errno). The driver's table of texts is keyed by
// these numbers.
#pragma once

enum : int {
    SCP_OK = 0,
    SCP_ERR_BAD_HANDLE = 202,  // the handle names no open access point
    SCP_ERR_BAD_NAME = 203,    // the name is neither configured nor of the form fdl:<bus>:<address>
    SCP_ERR_NOT_OPEN = 205,    // the access point was closed
    SCP_ERR_OPEN_FAILED = 206,  // the station's socket could not be set up (address in use, folder)
    SCP_ERR_BAD_LENGTH = 209,   // a block or buffer shorter than FDL_RB_SIZE
    SCP_ERR_BAD_SERVICE = 210,  // a service code the access point does not offer
    SCP_ERR_NO_MESSAGE = 215,   // nothing was waiting
    SCP_ERR_TOO_MANY = 225,     // no more access points can be opened in this process
    SCP_ERR_BAD_CONFIG = 226,   // the configuration file has a line that is not understood
    SCP_ERR_SEND = 242,         // the frame could not be handed to the bus
    SCP_ERR_RECEIVE = 243,      // the bus could not be read
    SCP_ERR_SYSTEM = 1023,      // a system call failed: errno tells why
};
