// The suite's release, and the one form every program gives it for --version.
#pragma once

#include <cstdio>
#include <string_view>

namespace plat {

// The release, the project's VERSION in CMake.
const char* SuiteRelease();

// "<program> (TESSERA suite) <release>" on standard output; the exit code of a --version run.
inline int PrintVersion(const char* pszProgram) {
    std::printf("%s (TESSERA suite) %s\n", pszProgram, SuiteRelease());
    return 0;
}

// True for "-h" and "--help".
inline bool AsksForHelp(std::string_view arg) { return arg == "-h" || arg == "--help"; }

// For a program that is started without arguments: a lone -h or --help prints pszUsage, a lone
// --version the release, both on standard output. The exit code then, else -1 to go on.
inline int AnswerHelpOrVersion(int argc, char** argv, const char* pszProgram,
                               const char* pszUsage) {
    if (argc != 2) return -1;
    if (AsksForHelp(argv[1])) {
        std::fputs(pszUsage, stdout);
        return 0;
    }
    if (std::string_view(argv[1]) == "--version") return PrintVersion(pszProgram);
    return -1;
}

}  // namespace plat
