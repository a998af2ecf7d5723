// One station's access point on one bus: opened as "fdl:<bus>:<address>", left with SCP_close
// when the object goes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "FdlRequest.h"

namespace plcsim {

class BusLink {
public:
    // The access point, or nothing with the reason in error.
    static std::unique_ptr<BusLink> Open(const std::string& bus, uint8_t ucAddress,
                                         std::string& error);

    class Opened {  // only Open makes one: a link always owns an open handle
        friend class BusLink;
        Opened() = default;
    };
    BusLink(Opened, std::string bus, int nHandle) : bus_(std::move(bus)), handle_(nHandle) {}
    ~BusLink();
    BusLink(const BusLink&) = delete;
    BusLink& operator=(const BusLink&) = delete;

    const std::string& Bus() const { return bus_; }

    // Requests are handed over without waiting; false when the access point refused the block.
    bool Activate(uint8_t ucSap);
    // Tops the armed receive resources of the SAP up to cResources.
    bool Arm(uint8_t ucSap, uint32_t cResources);
    bool SendData(uint8_t ucRemote, uint8_t ucSap, std::span<const uint8_t> telegram);
    // An indication used one resource of its SAP.
    void Used(uint8_t ucSap);

    // The next confirmation or indication, without waiting.
    std::optional<FdlBlock> Receive();

private:
    bool Hand(FdlBlock& block);

    std::string bus_;
    int handle_;
    std::array<uint32_t, 64> armed_{};  // receive resources armed, by SAP
};

// "<call>: error <n>" with the system's text when the library tells that errno holds the cause.
std::string LinkError(const char* pszCall);

}  // namespace plcsim
