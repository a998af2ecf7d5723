/*
 * Gives a handle on one network interface. The handle holds only the interface's folder under the
 * kernel's list. PacketOpenAdapter checks the name and that the folder exists. PacketRequest reads
 * that folder's "speed" file again on every call and converts it. PacketCloseAdapter frees the
 * handle.
 */
#include "packet/packet_adapter.h"

#include <charconv>
#include <cstring>
#include <fstream>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

struct PacketAdapter {
    std::filesystem::path interfaceDir;
};

namespace {

// Rejects every name that could step out of the list folder or name the folder itself.
bool IsPlainName(std::string_view svName) {
    return !svName.empty() && svName != "." && svName != ".." &&
           svName.find('/') == std::string_view::npos;
}

// The kernel's speed in Mbit/s; -1 or an unreadable file (link down, no speed) gives nothing.
std::optional<uint64_t> ReadSpeedMbps(const std::filesystem::path& interfaceDir) {
    std::ifstream in(interfaceDir / "speed");
    std::string text;
    if (!in || !std::getline(in, text)) return std::nullopt;
    uint64_t ullMbps = 0;
    const auto [pEnd, ec] = std::from_chars(text.data(), text.data() + text.size(), ullMbps);
    // from_chars for an unsigned type rejects "-1", so a link that is down gives nothing. A speed
    // of 0 and text without leading digits give nothing too.
    if (ec != std::errc() || pEnd == text.data() || ullMbps == 0) return std::nullopt;
    return ullMbps;
}

}  // namespace

PacketAdapter* PacketOpenAdapter(const char* pszAdapterName,
                                 const std::filesystem::path& sysClassNet) {
    if (pszAdapterName == nullptr || !IsPlainName(pszAdapterName)) return nullptr;
    std::filesystem::path interfaceDir = sysClassNet / pszAdapterName;
    std::error_code ec;
    // The error_code form turns a missing folder or a permission error into false instead of an
    // exception.
    if (!std::filesystem::is_directory(interfaceDir, ec)) return nullptr;
    return std::make_unique<PacketAdapter>(PacketAdapter{std::move(interfaceDir)}).release();
}

bool PacketRequest(PacketAdapter* pAdapter, uint32_t ulOid, std::span<uint8_t> data) {
    if (pAdapter == nullptr || ulOid != OID_GEN_LINK_SPEED || data.size() != sizeof(uint32_t)) {
        return false;
    }
    const std::optional<uint64_t> ullMbps = ReadSpeedMbps(pAdapter->interfaceDir);
    constexpr uint64_t kUnitsPerMbps = 10000;  // 1 Mbit/s in units of 100 bit/s
    // The largest speed that fits is 4294967295 / 10000 = 429496 Mbit/s. A speed of 1000 Mbit/s
    // becomes 10,000,000 units.
    if (!ullMbps || *ullMbps > std::numeric_limits<uint32_t>::max() / kUnitsPerMbps) return false;
    const uint32_t ulUnits = static_cast<uint32_t>(*ullMbps * kUnitsPerMbps);
    // Copied in host byte order; memcpy does not need data to be aligned.
    std::memcpy(data.data(), &ulUnits, sizeof ulUnits);
    return true;
}

// The unique_ptr deletes the adapter when it goes out of scope; a null pointer deletes nothing.
void PacketCloseAdapter(PacketAdapter* pAdapter) { std::unique_ptr<PacketAdapter> owned(pAdapter); }
