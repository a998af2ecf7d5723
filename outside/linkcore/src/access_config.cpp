/*
 * Resolves an access-point name to a bus and an own station address. ResolveAccessName tries the
 * direct "fdl:" form through ParseDirectName first. Only when that fails does it read the whole
 * file at ConfigPath, parse it with ParseAccessTable into a fresh table and look the name up. The
 * file is read again on every call, and one bad line anywhere fails the lookup even for names on
 * good lines. Both forms share ParseAddress and ValidBusName, so they accept the same buses and
 * addresses.
 */
#include "access_config.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "bus_folder.h"
#include "linkcore/scp_errors.h"
#include "platform/process.h"

namespace linkcore {
namespace {

// Splits on spaces, tabs and carriage returns and never yields an empty field, so "a  b\r" gives
// "a" and "b", and a line of blanks gives nothing.
std::vector<std::string_view> SplitFields(std::string_view svLine) {
    std::vector<std::string_view> fields;
    size_t pos = 0;
    while (pos < svLine.size()) {
        const size_t start = svLine.find_first_not_of(" \t\r", pos);
        if (start == std::string_view::npos) break;
        size_t end = svLine.find_first_of(" \t\r", start);
        if (end == std::string_view::npos) end = svLine.size();
        fields.push_back(svLine.substr(start, end - start));
        pos = end;
    }
    return fields;
}

// Takes only a whole decimal number, because from_chars must consume every character: " 2", "2x"
// and "+2" fail, as does "127" through the range check. On failure the address is left untouched.
bool ParseAddress(std::string_view svText, uint8_t& address) {
    unsigned value = 0;
    const char* pEnd = svText.data() + svText.size();
    const auto result = std::from_chars(svText.data(), pEnd, value);
    if (svText.empty() || result.ec != std::errc() || result.ptr != pEnd) return false;
    if (value > kMaxStationAddress) return false;
    address = static_cast<uint8_t>(value);
    return true;
}

}  // namespace

std::filesystem::path ConfigPath() {
    const char* pszPath = std::getenv("LINKCORE_CONF");
    if (pszPath && *pszPath) return pszPath;
    return plat::TesseraDirectory() / "linkcore.conf";
}

bool ParseAccessTable(std::string_view svText, AccessTable& table, uint32_t& ulBadLine) {
    uint32_t ulLine = 0;
    size_t pos = 0;
    while (pos < svText.size()) {
        size_t end = svText.find('\n', pos);
        if (end == std::string_view::npos) end = svText.size();
        std::string_view svLine = svText.substr(pos, end - pos);
        // Moving past the newline also takes a last line that has no newline; ulLine counts blank
        // and comment lines too, so it matches the file's line numbers.
        pos = end + 1;
        ++ulLine;
        // Cuts at the first '#', so a comment may follow a mapping on the same line.
        svLine = svLine.substr(0, svLine.find('#'));
        const std::vector<std::string_view> fields = SplitFields(svLine);
        if (fields.empty()) continue;
        AccessTarget target;
        // A name already in the table fails the second line that gives it. Earlier good lines stay
        // in the table after a failure.
        const bool bGood = fields.size() == 3 && ValidBusName(fields[1]) &&
                           ParseAddress(fields[2], target.address) && !table.contains(fields[0]);
        if (!bGood) {
            ulBadLine = ulLine;
            return false;
        }
        target.bus = fields[1];
        table.emplace(std::string(fields[0]), std::move(target));
    }
    return true;
}

bool ParseDirectName(std::string_view svName, AccessTarget& target) {
    // For example "fdl:bus1:2" gives bus "bus1" and address 2. The bus ends at the first colon, so
    // "fdl:a:b:3" fails because "b:3" is no address. The target changes only on success.
    constexpr std::string_view kPrefix = "fdl:";
    if (!svName.starts_with(kPrefix)) return false;
    svName.remove_prefix(kPrefix.size());
    const size_t colon = svName.find(':');
    if (colon == std::string_view::npos) return false;
    const std::string_view svBus = svName.substr(0, colon);
    if (!ValidBusName(svBus) || !ParseAddress(svName.substr(colon + 1), target.address)) {
        return false;
    }
    target.bus = svBus;
    return true;
}

int ResolveAccessName(std::string_view svName, AccessTarget& target) {
    if (ParseDirectName(svName, target)) return SCP_OK;
    const std::filesystem::path path = ConfigPath();
    std::error_code code;
    // Only a file that is absent without error configures nothing and makes the name unknown.
    if (!std::filesystem::exists(path, code)) return code ? SCP_ERR_SYSTEM : SCP_ERR_BAD_NAME;
    std::ifstream file(path, std::ios::binary);
    if (!file) return SCP_ERR_SYSTEM;
    std::ostringstream text;
    text << file.rdbuf();
    AccessTable table;
    uint32_t ulBadLine = 0;
    // The bad line's number is dropped here; the caller sees only SCP_ERR_BAD_CONFIG.
    if (!ParseAccessTable(text.str(), table, ulBadLine)) return SCP_ERR_BAD_CONFIG;
    const auto found = table.find(svName);
    if (found == table.end()) return SCP_ERR_BAD_NAME;
    target = found->second;
    return SCP_OK;
}

}  // namespace linkcore
