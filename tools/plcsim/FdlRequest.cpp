/*
 * Builds the request blocks a station hands to its access point, and reads the telegram back out
 * of an indication block. Each request starts from EmptyRequest, which fills in the request
 * opcode, service and data size. SapRequest and SendDataRequest then set the SAP, remote and
 * length fields, and SendDataRequest copies the telegram in at FDL_RB_TELEGRAM.
 */
#include "FdlRequest.h"

#include <algorithm>

namespace plcsim {
namespace {

// The telegram's distance from the first data byte; SendDataRequest stores it in the block at
// FDL_RB_DATA1.
constexpr uint8_t kTelegramOffsetInData = FDL_RB_TELEGRAM - FDL_RB_DATA1;

FdlBlock EmptyRequest(uint16_t usService, uint16_t usDataSize) {
    FdlBlock block;
    FdlInitBlock(block.data(), FDL_OPCODE_REQUEST, usService, usDataSize);
    return block;
}

}  // namespace

FdlBlock SapRequest(uint16_t usService, uint8_t ucSap) {
    const bool bAwait = usService == FDL_AWAIT_INDICATION;
    // An await request gets the full data area as its size; an activation request gets a fixed 40,
    // which is also written to its length field below.
    FdlBlock block = EmptyRequest(usService, bAwait ? FDL_RB_DATA_AREA : 40);
    block[FDL_RB_DSAP] = ucSap;
    if (bAwait) {
        block[FDL_RB_RECEIVE_LENGTH] = 255;
        block[FDL_RB_SEND_LENGTH] = 1;
    } else {
        FdlPut16(block.data(), FDL_RB_LENGTH, 40);
    }
    return block;
}

FdlBlock SendDataRequest(uint8_t ucRemote, uint8_t ucSap, std::span<const uint8_t> telegram) {
    const bool bAll = ucRemote == FDL_BROADCAST;
    FdlBlock block = EmptyRequest(bAll ? FDL_SDN : FDL_SDA, FDL_RB_DATA_AREA);
    const auto usLength = static_cast<uint16_t>(telegram.size());
    // The length field counts the telegram plus 16, and the send length counts it plus 4: a
    // 10-byte telegram gives 26 and 14.
    FdlPut16(block.data(), FDL_RB_LENGTH, static_cast<uint16_t>(usLength + 16));
    block[FDL_RB_SSAP] = ucSap;
    block[FDL_RB_DSAP] = ucSap;
    block[FDL_RB_REM_ADD] = ucRemote;
    block[FDL_RB_SEND_LENGTH] = static_cast<uint8_t>(usLength + 4);
    block[FDL_RB_DATA1] = kTelegramOffsetInData;
    std::copy(telegram.begin(), telegram.end(), block.begin() + FDL_RB_TELEGRAM);
    return block;
}

std::optional<std::span<const uint8_t>> IndicationTelegram(const FdlBlock& block) {
    const size_t stReceived = block[FDL_RB_RECEIVE_LENGTH];
    const size_t stLengthField = FdlGet16(block.data(), FDL_RB_LENGTH);
    if (stReceived < 2 || stLengthField < stReceived) return std::nullopt;
    // The telegram sits stLengthField - stReceived bytes after DATA1, and the last 2 received
    // bytes are not part of it. With a length field of 30 and 20 received, the telegram starts at
    // DATA1 + 10 and is 18 bytes long. The check above keeps both subtractions from going below
    // zero.
    const size_t stOffset = FDL_RB_DATA1 + stLengthField - stReceived;
    const size_t stLength = stReceived - 2;
    if (stOffset + stLength > FDL_RB_DATA2) return std::nullopt;
    return std::span<const uint8_t>(block.data() + stOffset, stLength);
}

}  // namespace plcsim
