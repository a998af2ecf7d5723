// busgate-config: shows Busgate's binary configuration file as text and builds it from text.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>

#include "BusgateConfigFile.h"
#include "ConfigText.h"
#include "platform/suite_version.h"

namespace {

// Printed to standard output for --help and to standard error, followed by exit code 2, whenever
// the arguments fit no command.
constexpr const char* kUsage =
    "usage: busgate-config show FILE\n"
    "       busgate-config write FILE [TEXTFILE]   (the text from standard input without "
    "TEXTFILE)\n";

// Reads the binary file and prints every field as text. On failure it exits 1, and the message
// takes its reason from errno as it stands after the read.
int Show(const char* pszFile) {
    BusgateConfig config;
    if (!ReadBusgateConfigFile(pszFile, config)) {
        std::fprintf(stderr, "busgate-config: cannot read %s: %s\n", pszFile, std::strerror(errno));
        return 1;
    }
    std::fputs(busgateconfig::ShowConfig(config).c_str(), stdout);
    return 0;
}

// The text file is opened only when it is named; otherwise the text comes from standard input.
// Exit 2 means the text was refused and exit 1 means a file could not be read or written.
int Write(const char* pszFile, const char* pszTextFile) {
    std::ifstream textFile;
    if (pszTextFile != nullptr) {
        textFile.open(pszTextFile);
        if (!textFile) {
            std::fprintf(stderr, "busgate-config: cannot read %s\n", pszTextFile);
            return 1;
        }
    }
    BusgateConfig config;
    std::string strError;
    if (!busgateconfig::ParseConfigText(pszTextFile ? textFile : std::cin, config, strError)) {
        std::fprintf(stderr, "%s\n", strError.c_str());
        return 2;
    }
    // The file is written only after the whole text has parsed, so a refused text never reaches
    // it. A nonzero result is an error number, which is handed to strerror.
    if (const int nError = WriteBusgateConfigFile(pszFile, config)) {
        std::fprintf(stderr, "busgate-config: cannot write %s: %s\n", pszFile,
                     std::strerror(nError));
        return 1;
    }
    return 0;
}

}  // namespace

// The argument count picks the command: "show" takes exactly one path and "write" takes one or
// two.
int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        return plat::PrintVersion("busgate-config");
    if (argc == 3 && std::strcmp(argv[1], "show") == 0) return Show(argv[2]);
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "write") == 0) {
        return Write(argv[2], argc == 4 ? argv[3] : nullptr);
    }
    std::fputs(kUsage, stderr);
    return 2;
}
