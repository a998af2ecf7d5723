#include "platform/process.h"

#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace plat {

uint32_t CurrentProcessId() { return static_cast<uint32_t>(getpid()); }

uint32_t CurrentThreadId() { return static_cast<uint32_t>(gettid()); }

std::filesystem::path RunningProgramPath() {
    std::error_code ec;
    std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return path;
}

std::filesystem::path TesseraDirectory() {
    const char* pszDir = std::getenv("TESSERA_DIR");
    if (pszDir != nullptr && *pszDir != '\0') return std::filesystem::path(pszDir);
    std::filesystem::path exe = RunningProgramPath();
    if (exe.empty()) return std::filesystem::path(".");
    return exe.parent_path();
}

std::filesystem::path RuntimeDirectory() {
    const char* pszDir = std::getenv("XDG_RUNTIME_DIR");
    if (pszDir != nullptr && *pszDir != '\0') return std::filesystem::path(pszDir);
    return std::filesystem::path("/tmp");
}

}  // namespace plat
