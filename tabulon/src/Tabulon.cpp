// Tabulon: converts DBF tables to XML documents and back.
#include <cstdio>
#include <string>
#include <vector>

#include "CollectFiles.h"
#include "PassingFiles.h"
#include "TabulonCommand.h"
#include "TabulonConvert.h"
#include "TabulonTest.h"
#include "kr/KrDebugOutput.h"
#include "kr/KrGranularity.h"
#include "kr/KrThrow.h"
#include "platform/console_keys.h"

namespace {

constexpr size_t kPoolBytes = 0x4000000;
constexpr int kExitEscaped = 2;

void ConvertFile(const TabulonCommand& command, bool bToXml, const char* pszPath) {
    if (bToXml) {
        if (!IsDbfPattern(command.pszPattern)) KrThrow("DBF-Extension must be *.dbf");
        DbfToXml(pszPath, command.bPreserveDeleted, command.bTrim);
    } else {
        if (!IsXmlPattern(command.pszPattern)) KrThrow("XML-Extension must be *.xml");
        XmlToDbf(pszPath, command.bPreserveDeleted);
    }
}

// Each file on its own: an error is printed and the next file follows.
void ConvertAll(const TabulonCommand& command) {
    bool bToXml = IsDbfPattern(command.pszPattern);
    std::vector<std::string> vecFiles;
    CollectFiles(command.pszPattern, vecFiles, 0, kFileAttributeDirectory, command.bRecursive,
                 false);
    if (vecFiles.empty()) {
        std::fprintf(stderr, "Tabulon: no file matches '%s'%s\n", command.pszPattern,
                     command.bRecursive ? " here or in a subdirectory" : "");
    }
    for (const std::string& strPath : vecFiles) {
        std::printf("%s\n", strPath.c_str());
        std::fflush(stdout);  // the engine's own reports go to standard error
        try {
            ConvertFile(command, bToXml, strPath.c_str());
        } catch (const KrError& error) {
            std::printf("%s\n", static_cast<const char*>(error));
        } catch (...) {
            std::printf("unknown exception\n");
        }
        std::fflush(stdout);
    }
}

// The shell turns an unquoted *.dbf into the names it matches, and only the first of them is
// the pattern: the rest would be dropped without a word.
void ReportIgnored(const TabulonCommand& command) {
    if (command.vecIgnored.empty()) return;
    std::fputs("Tabulon: ignored argument(s) after the pattern:", stderr);
    for (const char* pszArg : command.vecIgnored) std::fprintf(stderr, " %s", pszArg);
    std::fputs(
        "\nTabulon: put a pattern with wildcards in quotes, e.g. Tabulon '*.dbf', so that "
        "the shell does not expand it\n",
        stderr);
}

}  // namespace

int main(int argc, char** argv) {
    TabulonCommand command = ParseTabulonCommand(argc, argv);
    InstallPassingFileRemoval();
    ReportIgnored(command);
    int nExit = 0;
    try {
        KrGranularity::_AllocMem(kPoolBytes);
        OpenDebugEx("Tabulon.err", "NEXA_DEBUG_FILE");
        if (command.pszPattern == nullptr) std::fputs(kTabulonUsage, stdout);
        if (command.bTest) return RunTabulonTest();
        if (command.pszPattern != nullptr) ConvertAll(command);
    } catch (const KrError& error) {
        std::printf("%s\n", static_cast<const char*>(error));
        nExit = kExitEscaped;
    } catch (...) {
        std::printf("unknown exception\n");
        nExit = kExitEscaped;
    }
    if (command.bWait) {
        std::printf("\nPress any key to close window!\n");
        std::fflush(stdout);
        plat::WaitAnyKey();
    }
    return nExit;
}
