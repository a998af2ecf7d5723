// The suite's release, and the one form every program gives it for --version.
#pragma once

#include <cstdio>
#include <string_view>

namespace plat {

inline constexpr char kVersion[] = "0.9.0";

// "<program> (TESSERA suite) <release>" on standard output; the exit code of a --version run.
inline int PrintVersion(const char* pszProgram) {
    std::printf("%s (TESSERA suite) %s\n", pszProgram, kVersion);
    return 0;
}

// True for "-h" and "--help".
inline bool AsksForHelp(std::string_view arg) { return arg == "-h" || arg == "--help"; }

}  // namespace plat
