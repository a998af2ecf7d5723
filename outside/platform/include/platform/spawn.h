// Starting programs: an argument vector through posix_spawn, never a shell command line.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// Starts program with the arguments (argv[0] is the program path). Standard streams are
// inherited. Returns the process id, or nothing when the program could not be started (errno
// then tells why).
std::optional<pid_t> SpawnProcess(const std::filesystem::path& program,
                                  const std::vector<std::string>& args);

// Runs a shell script that the caller has checked, as /bin/sh <script> <args...>.
std::optional<pid_t> SpawnScript(const std::filesystem::path& script,
                                 const std::vector<std::string>& args);

// Waits up to ulTimeoutMs for the process to end (kWaitForever without limit) and reaps it.
// Returns its exit code (128 + signal number when a signal ended it), or nothing on time-out.
constexpr uint32_t kWaitForever = ~0U;
std::optional<int> WaitProcess(pid_t pid, uint32_t ulTimeoutMs);

}  // namespace plat
