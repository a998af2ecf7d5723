// Starting programs: an argument vector through posix_spawn, never a shell command line.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// Starts the program at exactly that path (no search of PATH) with argv[0] = the path followed
// by args. Standard streams and the environment are inherited; descriptors opened with
// O_CLOEXEC are not; the child starts with every signal at its default action and none blocked.
// Returns the process id, or nothing when the program could not be started (errno then tells
// why, ENOENT for a missing program). The caller reaps the child with WaitProcess.
std::optional<pid_t> SpawnProcess(const std::filesystem::path& program,
                                  const std::vector<std::string>& args);

// Runs a shell script that the caller has checked, as /bin/sh <script> <args...>.
std::optional<pid_t> SpawnScript(const std::filesystem::path& script,
                                 const std::vector<std::string>& args);

// Waits up to ulTimeoutMs for the child process to end (kWaitForever without limit) and reaps it.
// Returns its exit code (128 + signal number when a signal ended it), or nothing on time-out
// (errno ETIMEDOUT) or when pid is no child of this process (ECHILD).
constexpr uint32_t kWaitForever = ~0U;
std::optional<int> WaitProcess(pid_t pid, uint32_t ulTimeoutMs);

}  // namespace plat
