// State of the simulated UPS, kept in a small text file that the library and upssim share.
//
//   product=<text of at most 51 bytes>
//   shutdown_time=<seconds>          the times in effect
//   powerfail_time=<seconds>
//   stored_shutdown_time=<seconds>   the times last stored
//   stored_powerfail_time=<seconds>
//   shutdown_status=<0 none, else a shutdown is due>
//
// Numbers are 0..65535. Readers take the file as it is; a change is made under an exclusive lock
// on "<file>.lock" and lands by renaming a complete new file over the old one, so a reader never
// sees half a file and two writers never lose each other's change.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wardex {

constexpr const char* kStateVariable = "WARDEX_STATE";

struct UpsState {
    std::string product = "Wardex UPS simulator";
    uint16_t shutdownTime = 30;
    uint16_t powerFailTime = 30;
    uint16_t storedShutdownTime = 30;
    uint16_t storedPowerFailTime = 30;
    uint16_t shutdownStatus = 0;
};

// The file named by WARDEX_STATE; empty when the variable is unset or empty.
std::filesystem::path StatePathFromEnvironment();

// A number of the state: decimal digits only, 0..65535.
std::optional<uint16_t> ParseWord(std::string_view text);

std::string FormatUpsState(const UpsState& state);
// Nothing when a key is missing, unknown or repeated, or a value is out of range.
std::optional<UpsState> ParseUpsState(std::string_view text);

// Nothing when the file is missing, unreadable or invalid.
std::optional<UpsState> LoadUpsState(const std::filesystem::path& path);

// Replaces the state with a fresh one (also when the file is missing or invalid). False when
// the product text does not fit in one line of at most 51 bytes or the file cannot be written.
[[nodiscard]] bool ResetUpsState(const std::filesystem::path& path, const UpsState& state);

// Loads the state, applies change and writes it back, all under the lock. False when the state
// cannot be loaded or written; the file is then unchanged.
[[nodiscard]] bool UpdateUpsState(const std::filesystem::path& path,
                                  const std::function<void(UpsState&)>& change);

}  // namespace wardex
