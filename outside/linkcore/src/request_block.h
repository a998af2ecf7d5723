// The request blocks the access point hands out, and the telegram inside a send-data request
// (layout in linkcore/fdl_rb.h).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "linkcore/fdl_rb.h"

namespace linkcore {

using RequestBlock = std::array<uint8_t, FDL_RB_SIZE>;

// The request answered: a copy with opcode 1 and the link status.
RequestBlock MakeConfirmation(const RequestBlock& request, uint16_t usLinkStatus);

// The bus parameters of this station in data area 1 of the confirmation:
//   80 0 (reserved), 81 own address, 82 highest station address 126, 83 retry limit 1,
//   84..339 0. Link status 0.
RequestBlock MakeBusParameters(const RequestBlock& request, uint8_t ownAddress);

struct IndicationSource {
    uint16_t usService = FDL_SDA;  // the sender's request: FDL_SDA or FDL_SDN
    uint8_t sourceAddress = 0;
    uint8_t sourceSap = 0;
    uint8_t destinationSap = 0;  // the local SAP the telegram arrived at
};

// A telegram that arrived: opcode 2, the telegram at 92, u16 at 16 = length + 14 and byte 52 =
// length + 2, so that 80 + (u16 at 16) - (byte 52) points at it. The telegram fits
// FDL_MAX_TELEGRAM.
RequestBlock MakeIndication(const IndicationSource& source, std::span<const uint8_t> telegram);

// The telegram of a send-data request (non-owning, into the block), or nothing when byte 80 is
// not 12, the send data length at 59 and the length field at 16 disagree, or the telegram would
// leave the data area.
std::optional<std::span<const uint8_t>> SendDataTelegram(const RequestBlock& request);

}  // namespace linkcore
