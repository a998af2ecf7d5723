/*
 * Builds the request blocks a station hands back (confirmations, bus parameters, indications of
 * arrived telegrams) and pulls the telegram out of a send-data request. Indications and send-data
 * requests share one layout: the telegram follows a fixed offset stored at the start of data area
 * 1, and two length fields each count a fixed amount more than the telegram.
 */
#include "request_block.h"

#include <algorithm>

namespace linkcore {
namespace {

// What the send data carry before the telegram: byte 80 holds the telegram's offset in the data
// area, and the send data length counts 4 bytes more than the telegram.
constexpr uint8_t kTelegramOffset = FDL_RB_TELEGRAM - FDL_RB_DATA1;
constexpr uint8_t kSendLengthExtra = 4;
// The length field at 16 of a send-data request counts 16 more than the telegram, for example 21
// for a 5-byte telegram.
constexpr uint16_t kSendFieldExtra = 16;
// Indications count 2 fewer than send data in the length field, so that 80 plus the length field
// minus the receive length lands on the telegram: for 5 bytes, 80 + 19 - 7 = 92.
constexpr uint16_t kIndicationFieldExtra = 14;
constexpr uint8_t kReceiveLengthExtra = 2;
constexpr uint8_t kHighestStation = 126;
constexpr uint8_t kRetryLimit = 1;

}  // namespace

RequestBlock MakeConfirmation(const RequestBlock& request, uint16_t usLinkStatus) {
    RequestBlock block = request;
    block[FDL_RB_OPCODE] = FDL_OPCODE_CONFIRMATION;
    FdlPut16(block.data(), FDL_RB_LINK_STATUS, usLinkStatus);
    return block;
}

RequestBlock MakeBusParameters(const RequestBlock& request, uint8_t ownAddress) {
    RequestBlock block = MakeConfirmation(request, FDL_LS_OK);
    // Everything from data area 1 to the end of the block is cleared before the parameters go in,
    // so nothing copied from the request survives there.
    std::fill(block.begin() + FDL_RB_DATA1, block.end(), 0);
    block[FDL_RB_DATA1 + 1] = ownAddress;
    block[FDL_RB_DATA1 + 2] = kHighestStation;
    block[FDL_RB_DATA1 + 3] = kRetryLimit;
    return block;
}

RequestBlock MakeIndication(const IndicationSource& source, std::span<const uint8_t> telegram) {
    RequestBlock block;
    FdlInitBlock(block.data(), FDL_OPCODE_INDICATION, source.usService, FDL_RB_DATA_AREA);
    block[FDL_RB_SSAP] = source.sourceSap;
    block[FDL_RB_DSAP] = source.destinationSap;
    block[FDL_RB_REM_ADD] = source.sourceAddress;
    const auto usLength = static_cast<uint16_t>(telegram.size());
    FdlPut16(block.data(), FDL_RB_LENGTH, usLength + kIndicationFieldExtra);
    // The receive length is stored in one byte, so the telegram has to stay small enough for its
    // length plus 2 to fit.
    block[FDL_RB_RECEIVE_LENGTH] = static_cast<uint8_t>(usLength + kReceiveLengthExtra);
    block[FDL_RB_DATA1] = kTelegramOffset;
    std::copy(telegram.begin(), telegram.end(), block.begin() + FDL_RB_TELEGRAM);
    return block;
}

std::optional<std::span<const uint8_t>> SendDataTelegram(const RequestBlock& request) {
    const uint8_t sendLength = request[FDL_RB_SEND_LENGTH];
    // Both checks come before the subtraction below, so a send length under 4 never wraps.
    if (request[FDL_RB_DATA1] != kTelegramOffset || sendLength < kSendLengthExtra) {
        return std::nullopt;
    }
    const size_t stTelegram = sendLength - kSendLengthExtra;
    // For a 5-byte telegram the send length is 9 and the length field must read 21; any other pair
    // is rejected.
    if (stTelegram > FDL_MAX_TELEGRAM ||
        FdlGet16(request.data(), FDL_RB_LENGTH) != stTelegram + kSendFieldExtra) {
        return std::nullopt;
    }
    return std::span<const uint8_t>(request.data() + FDL_RB_TELEGRAM, stTelegram);
}

}  // namespace linkcore
