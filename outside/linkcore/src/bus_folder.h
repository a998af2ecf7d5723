// Where the stations of a bus live: one folder per bus under the bus root, one socket per station
// named after its address. Only this user may enter the folders, which is what keeps stations of
// other users off the bus (datagram sockets carry no peer credentials).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace linkcore {

// $FDLBUS_DIR when set and not empty, else "fdlbus-<uid>" in the platform's runtime folder.
std::filesystem::path BusRoot();

// Letters, digits, '_' and '-', 1 to 64 characters: a bus name can never climb out of the root.
bool ValidBusName(std::string_view svBus);

// Creates the root and the bus folder (mode 0700) when missing and checks that both are real
// folders of this user that no one else can enter. The folder's canonical path, so that every
// station spells the socket paths alike; empty with a reason otherwise.
std::filesystem::path PrepareBusFolder(std::string_view svBus, std::string& error);

// The socket of the station with that address in the folder.
std::filesystem::path StationPath(const std::filesystem::path& busFolder, uint8_t address);

}  // namespace linkcore
