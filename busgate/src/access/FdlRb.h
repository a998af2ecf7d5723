// The 600-byte FDL request block as the access layer queues it, and the fixed bytes of a request.
#pragma once

#include <cstdint>
#include <type_traits>

#include "linkcore/fdl_rb.h"

// A block as plain bytes (offsets in linkcore/fdl_rb.h); queues copy it bytewise.
struct fdl_rb {
    uint8_t _ab[FDL_RB_SIZE];
};
static_assert(sizeof(fdl_rb) == FDL_RB_SIZE && std::is_trivially_copyable_v<fdl_rb>);

// Zero-fills the block and sets the bytes every request carries: the fixed header bytes, opcode 0
// (request), source SAP 0, remote segment 255, the service code, the length field and the size of
// the data area at offset 80.
void FdlInitRequest(uint8_t* pbBlock, uint16_t usService, uint16_t usLength, uint16_t usDataSize);

// Await indication on SAP ucSap (service 31): any station may send to it.
void FdlBuildAwaitIndication(uint8_t* pbBlock, uint8_t ucSap);
// Read bus parameters (service 11).
void FdlBuildReadBusParams(uint8_t* pbBlock);
// SAP activate for SAP ucSap (service 14), open to every station and service.
void FdlBuildSapActivate(uint8_t* pbBlock, uint8_t ucSap);
