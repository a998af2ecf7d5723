// The CAN controller library: a controller, addressed by its number, carries up to eight stacks
// of 180 cells, each cell a 32-bit value with a 32-bit flag word. Every call returns QUAD_OK on
// success, an error number otherwise; a stack that does not answer gives its own error number
// (QUAD_FIRST_STACK_ERROR or above).
//
// This build drives simulated controllers whose state lives in files under the folder named by
// the environment variable QUADSIM_DIR (see controller_state.h); tools/quadsim changes that state
// from outside while a driver polls it.
#pragma once

#include <cstdint>

extern "C" {

enum {
    QUAD_STACKS = 8,        // stack numbers and indexes 1..8
    QUAD_CELLS = 180,       // cell numbers 1..180
    QUAD_CONFIG_WORDS = 8,  // words GetConfig fills in the configuration array
    QUAD_SERIAL_WORDS = 8,  // words GetConfig fills in the serial-number array
};

enum {
    QUAD_OK = 0,
    QUAD_ERR_NO_CONTROLLER = 1,    // QUADSIM_DIR unset, or no valid state for that controller
    QUAD_ERR_NOT_OPEN = 2,         // the controller was not opened with Init (or was closed)
    QUAD_ERR_ARGUMENT = 3,         // stack, cell count or array out of range
    QUAD_ERR_STATE_WRITE = 4,      // the controller's state could not be written
    QUAD_ERR_SERIAL_MISMATCH = 5,  // a configuration for other modules than the controller's
    QUAD_FIRST_STACK_ERROR = 100,  // error numbers of stacks that do not answer start here
};

// Opens the controller for this process. Opening an open controller is no error.
int Init(uint32_t ulPccNo);
// Copies the controller's configuration (QUAD_CONFIG_WORDS) and the serial numbers of its
// modules (QUAD_SERIAL_WORDS).
int GetConfig(int32_t* panConfig, int32_t* panSerialNo, uint32_t ulPccNo);
// Writes a configuration back and puts the controller into passive mode (it answers reads but
// sends nothing on the bus by itself). The serial numbers must be the controller's own.
int SetConfigPassive(const int32_t* panConfig, const int32_t* panSerialNo, uint32_t ulPccNo);
// Starts a stack for reading; iStackIdx and iStackNo are 1..8.
int StartStack(int iStackIdx, int iStackNo, uint32_t ulPccNo);
// Reads cells 1..iNumberOfCells (1..180) of a stack into paiUcell and their flag words into
// paiFlags; on an error both arrays are left as they were.
int GetCellValues(int iStackIdx, int iNumberOfCells, int32_t* paiUcell, int32_t* paiFlags,
                  uint32_t ulPccNo);
// Closes the controller for this process.
int Exit(uint32_t ulPccNo);

}  // extern "C"
