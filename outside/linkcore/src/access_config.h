// Access-point names: the configuration file that maps each name to a bus and an own address,
// and the direct form "fdl:<bus>:<address>". The file holds one mapping a line,
//   <name> <bus> <address>      for example   /CP_L2_1:/FLC  bus1  2
// separated by blanks or tabs; '#' starts a comment; blank lines are skipped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

namespace linkcore {

constexpr uint8_t kMaxStationAddress = 126;

struct AccessTarget {
    std::string bus;
    uint8_t address = 0;
};

using AccessTable = std::map<std::string, AccessTarget, std::less<>>;

// $LINKCORE_CONF when set and not empty, else linkcore.conf in the TESSERA directory.
std::filesystem::path ConfigPath();

// Parses the whole text. A line that is not a mapping, names a bus that is not a valid bus name,
// gives an address outside 0..126 or repeats a name makes it fail with that line's number (from 1)
// in ulBadLine.
bool ParseAccessTable(std::string_view svText, AccessTable& table, uint32_t& ulBadLine);

// "fdl:<bus>:<address>" with a valid bus name and a decimal address 0..126.
bool ParseDirectName(std::string_view svName, AccessTarget& target);

// Finds the target of a name: the direct form first, then the configuration file (a missing
// file configures nothing). Returns SCP_OK, SCP_ERR_BAD_CONFIG (a bad line in the file),
// SCP_ERR_BAD_NAME (not configured) or SCP_ERR_SYSTEM (the file exists but cannot be read).
int ResolveAccessName(std::string_view svName, AccessTarget& target);

}  // namespace linkcore
