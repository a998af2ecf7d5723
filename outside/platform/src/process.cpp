/*
 * Answers process questions on Linux: the ids of the process and thread, the running program's
 * path, and the folders for shared data and runtime files. TesseraDirectory chooses, in order, the
 * TESSERA_DIR variable, a "tessera" folder in the build tree that holds the program, or
 * InstalledTesseraDirectory. It falls back to "." when the program path cannot be read.
 */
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

std::filesystem::path BuildTreeOf(const std::filesystem::path& program) {
    std::error_code ec;
    // Climbs from the program's folder towards the root, so /b/out/bin/prog checks /b/out/bin,
    // /b/out, /b and /. The root check ends the loop, because the parent of "/" is "/" itself.
    for (std::filesystem::path dir = program.parent_path(); !dir.empty(); dir = dir.parent_path()) {
        if (std::filesystem::is_regular_file(dir / "CMakeCache.txt", ec)) return dir;
        if (dir == dir.root_path()) break;
    }
    return {};
}

std::filesystem::path TesseraDirectory() {
    const char* pszDir = std::getenv("TESSERA_DIR");
    if (pszDir != nullptr && *pszDir != '\0') return std::filesystem::path(pszDir);
    std::filesystem::path exe = RunningProgramPath();
    if (exe.empty()) return std::filesystem::path(".");
    const std::filesystem::path buildTree = BuildTreeOf(exe);
    if (buildTree.empty()) return InstalledTesseraDirectory();
    // Every program of one build shares this folder, so that what one writes the others read.
    std::filesystem::path shared = buildTree / "tessera";
    std::error_code ec;
    std::filesystem::create_directories(shared, ec);
    return shared;
}

std::filesystem::path InstalledTesseraDirectory() {
    return std::filesystem::path(KR_INSTALLED_TESSERA_DIR);
}

std::filesystem::path RuntimeDirectory() {
    const char* pszDir = std::getenv("XDG_RUNTIME_DIR");
    if (pszDir != nullptr && *pszDir != '\0') return std::filesystem::path(pszDir);
    return std::filesystem::path("/tmp");
}

}  // namespace plat
