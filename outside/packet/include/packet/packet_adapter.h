// Adapter access beside capture: opens an interface by its capture name and answers queries
// about it. The link speed is the only query; it comes from the kernel's interface attributes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

// An opened interface; made by PacketOpenAdapter, freed by PacketCloseAdapter.
struct PacketAdapter;

// The query for an adapter's link speed: 4 bytes of data, the speed in units of 100 bit/s.
inline constexpr uint32_t OID_GEN_LINK_SPEED = 0x00010107;

// Where the kernel lists its interfaces.
inline const std::filesystem::path kSysClassNet = "/sys/class/net";

// Opens the interface of that name; null when there is no such interface or the name is not a
// plain interface name (empty, ".", "..", or with a "/"), so that a name can never point
// elsewhere in the file system. sysClassNet is the kernel's list (tests pass a folder of theirs).
PacketAdapter* PacketOpenAdapter(const char* pszAdapterName,
                                 const std::filesystem::path& sysClassNet = kSysClassNet);

// Fills data with the answer to the query ulOid and returns true; false for a query it does not
// know, a buffer of the wrong size, or when the interface gives no answer (link down, a virtual
// interface without a speed, a speed too large for the 32-bit answer).
[[nodiscard]] bool PacketRequest(PacketAdapter* pAdapter, uint32_t ulOid, std::span<uint8_t> data);

// Closes an adapter opened by PacketOpenAdapter; null is ignored.
void PacketCloseAdapter(PacketAdapter* pAdapter);

struct PacketAdapterCloser {
    void operator()(PacketAdapter* pAdapter) const { PacketCloseAdapter(pAdapter); }
};
using PacketAdapterPtr = std::unique_ptr<PacketAdapter, PacketAdapterCloser>;
