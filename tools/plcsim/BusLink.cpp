/*
 * Wraps one linkcore SCP handle. Open builds the name "fdl:<bus>:<address>" and owns the handle
 * from then on. Each request is built as an FdlBlock and passed through Hand to SCP_send, while
 * Receive polls SCP_receive. armed_ counts the receive resources per SAP: Arm sends only the
 * missing ones, and Used lowers the count after an indication.
 */
#include "BusLink.h"

#include <cerrno>
#include <cstring>

#include "linkcore/linkcore.h"
#include "linkcore/scp_errors.h"

namespace plcsim {

// SCP_get_errno is read first; errno's text is added only for SCP_ERR_SYSTEM.
std::string LinkError(const char* pszCall) {
    const int nError = SCP_get_errno();
    std::string text = std::string(pszCall) + ": error " + std::to_string(nError);
    if (nError == SCP_ERR_SYSTEM) text += std::string(" (") + std::strerror(errno) + ")";
    return text;
}

std::unique_ptr<BusLink> BusLink::Open(const std::string& bus, uint8_t ucAddress,
                                       std::string& error) {
    const std::string name = "fdl:" + bus + ":" + std::to_string(ucAddress);
    const int nHandle = SCP_open(name.c_str());
    if (nHandle < 0) {
        error = LinkError(("SCP_open " + name).c_str());
        return nullptr;
    }
    // Only BusLink, as a friend, can build the Opened tag passed here.
    return std::make_unique<BusLink>(Opened(), bus, nHandle);
}

BusLink::~BusLink() { SCP_close(handle_); }

// Always hands over FDL_RB_SIZE bytes; 0 from SCP_send means the block was accepted.
bool BusLink::Hand(FdlBlock& block) { return SCP_send(handle_, FDL_RB_SIZE, block.data()) == 0; }

bool BusLink::Activate(uint8_t ucSap) {
    FdlBlock block = SapRequest(FDL_SAP_ACTIVATE, ucSap);
    return Hand(block);
}

bool BusLink::Arm(uint8_t ucSap, uint32_t cResources) {
    FdlBlock block = SapRequest(FDL_AWAIT_INDICATION, ucSap);
    uint32_t& cArmed = armed_[ucSap % armed_.size()];
    // Example: with 2 armed and cResources 5, three blocks are sent. The loop stops at the first
    // refusal with the count at what was handed over, so a later Arm sends only the rest.
    for (; cArmed < cResources; ++cArmed) {
        if (!Hand(block)) return false;
    }
    return true;
}

void BusLink::Used(uint8_t ucSap) {
    uint32_t& cArmed = armed_[ucSap % armed_.size()];
    if (cArmed > 0) --cArmed;
}

bool BusLink::SendData(uint8_t ucRemote, uint8_t ucSap, std::span<const uint8_t> telegram) {
    FdlBlock block = SendDataRequest(ucRemote, ucSap, telegram);
    return Hand(block);
}

std::optional<FdlBlock> BusLink::Receive() {
    FdlBlock block{};
    uint16_t usLength = 0;
    // A zero length is treated the same as no block.
    if (SCP_receive(handle_, 0, &usLength, FDL_RB_SIZE, block.data()) != 0 || usLength == 0) {
        return std::nullopt;
    }
    return block;
}

}  // namespace plcsim
