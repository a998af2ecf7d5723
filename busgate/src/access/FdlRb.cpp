/*
 * Builds the fixed request blocks that the access layer writes to a CP. Each builder first calls
 * FdlInitRequest, which zero-fills the whole block and sets the common header, and then sets only
 * its own service's bytes. The header must come first, because any byte set before the init would
 * be cleared by it.
 */
#include "FdlRb.h"

#include <cstring>

void FdlInitRequest(uint8_t* pbBlock, uint16_t usService, uint16_t usLength, uint16_t usDataSize) {
    FdlInitBlock(pbBlock, FDL_OPCODE_REQUEST, usService, usDataSize);
    // FdlInitBlock clears the block, so the length field has to be written after it.
    FdlPut16(pbBlock, FDL_RB_LENGTH, usLength);
}

void FdlBuildAwaitIndication(uint8_t* pbBlock, uint8_t ucSap) {
    FdlInitRequest(pbBlock, FDL_AWAIT_INDICATION, 0, FDL_RB_DATA_AREA);
    pbBlock[FDL_RB_DSAP] = ucSap;
    pbBlock[FDL_RB_RECEIVE_LENGTH] = 255;
    pbBlock[FDL_RB_SEND_LENGTH] = 1;
}

void FdlBuildReadBusParams(uint8_t* pbBlock) {
    FdlInitRequest(pbBlock, FDL_READ_BUS_PARAMS, 0, 242);
}

void FdlBuildSapActivate(uint8_t* pbBlock, uint8_t ucSap) {
    FdlInitRequest(pbBlock, FDL_SAP_ACTIVATE, 40, 40);
    pbBlock[FDL_RB_DSAP] = ucSap;
    // The longest telegram (246), no restriction to one remote SAP or station (127, 127), then
    // the roles of the services.
    uint8_t* pbData = pbBlock + FDL_RB_DATA1;
    // Every byte of the data area that is not set here stays 0, as FdlInitRequest left it.
    pbData[2] = 246;
    pbData[3] = 127;
    pbData[4] = 127;
    pbData[6] = 32;
    pbData[7] = 32;
    pbData[8] = 32;
    pbData[9] = 48;
}
