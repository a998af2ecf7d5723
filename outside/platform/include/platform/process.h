// Identity and location of the running program.
#pragma once

#include <cstdint>
#include <filesystem>

namespace plat {

uint32_t CurrentProcessId();
// The kernel's thread id (gettid), unique across the system like a Windows thread id.
uint32_t CurrentThreadId();

// Full path of the running executable (/proc/self/exe); empty when it cannot be read.
std::filesystem::path RunningProgramPath();

// The build tree a program runs from: the nearest folder above it that holds CMakeCache.txt;
// empty for an installed program.
std::filesystem::path BuildTreeOf(const std::filesystem::path& program);

// Where TESSERA's own files live: $TESSERA_DIR when set and not empty; else, for a program of a
// build tree, the folder "tessera" at the top of that tree (created when missing), one for every
// program of the suite; else, for an installed program, InstalledTesseraDirectory().
std::filesystem::path TesseraDirectory();

// The TESSERA folder of an installed suite, chosen when the suite is built (CMake setting
// KR_INSTALLED_TESSERA_DIR, /var/lib/tessera by default). Not created here: the installation
// owns it.
std::filesystem::path InstalledTesseraDirectory();

// Folder for lock files and other per-user run-time objects: $XDG_RUNTIME_DIR when set and not
// empty, else /tmp.
std::filesystem::path RuntimeDirectory();

}  // namespace plat
