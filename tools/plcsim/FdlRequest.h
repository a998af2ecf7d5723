// The request blocks a station hands to its access point, and the telegram inside an indication.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "linkcore/fdl_rb.h"

namespace plcsim {

using FdlBlock = std::array<uint8_t, FDL_RB_SIZE>;

// Service 14 (SAP activation) or 31 (await indication) for one SAP of the station.
FdlBlock SapRequest(uint16_t usService, uint8_t ucSap);

// Send data: service 0 to one station, or 1 to all stations (remote 127); source and destination
// SAP are both ucSap. The telegram is at most FDL_MAX_TELEGRAM bytes (the caller checks).
FdlBlock SendDataRequest(uint8_t ucRemote, uint8_t ucSap, std::span<const uint8_t> telegram);

// The telegram an indication carries, or nothing when its lengths point outside the block.
std::optional<std::span<const uint8_t>> IndicationTelegram(const FdlBlock& block);

}  // namespace plcsim
