// Where the server of this user lives: the socket folder, the socket and the name of the
// shared memory that tells the server is loaded. NEXA_DIR and NEXA_MEM_NAME override them (tests
// run private servers that way).
#pragma once

#include <filesystem>
#include <string>

namespace nexa {

// $NEXA_DIR when set and not empty, else "nexa-<uid>" in the platform's runtime folder.
std::filesystem::path NexaDirectory();
std::filesystem::path SocketPath();
// $NEXA_MEM_NAME when set and not empty, else "NEXA_MEM".
std::string SharedMemoryName();

// Creates the folder (mode 0700) when missing and checks that it is a real folder of this user
// that no one else can enter. False with a reason otherwise.
bool PrepareDirectory(const std::filesystem::path& dir, std::string& error);

// The peer of a connected Unix socket; false when the kernel does not tell.
bool PeerCredentials(int fd, uint32_t& uid, uint32_t& pid);

}  // namespace nexa
