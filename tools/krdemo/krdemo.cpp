// A short run of the runtime library: the pool, strings, the debug file and the memory report.
#include <cstdio>
#include <memory>

#include "kr/KrAppPath.h"
#include "kr/KrDebugOutput.h"
#include "kr/KrDebugScope.h"
#include "kr/KrFormat.h"
#include "kr/KrGranularity.h"
#include "kr/KrGranularityState.h"
#include "kr/KrGuid.h"
#include "kr/KrHexDump.h"
#include "kr/KrString.h"
#include "kr/KrThrow.h"
#include "platform/suite_version.h"

namespace {

// Builds a title, the program's path and a new GUID, prints them together with a hex dump, writes
// the same line to the debug output, and finally takes the pool's state and reports it to the
// debug output and to standard output.
void Run() {
    const KrDebugScope scope("krdemo", __FILE__, __LINE__);
    KrString strTitle("TESSERA companion suite");
    strTitle += ": runtime library";
    const KrString strProgram = KrGetAppDirEx() + KrGetAppFilenameEx();
    GUID guid;
    KrCreateGuid(guid);
    char szGuid[KR_GUID_TEXT_LEN];
    const KrString strLine = KrFormatString("%s, %d characters, session %s", strTitle.GetCharPtr(),
                                            strTitle.GetLength(), KrGuidToString(guid, szGuid));

    printf("%s\n", strLine.GetCharPtr());
    printf("program: %s\n", strProgram.GetCharPtr());
    // Dumps the first 20 bytes of the title, which is longer than 20 characters.
    printf("%s", KrHexDump(strTitle.GetCharPtr(), 20).GetCharPtr());
    _DebugOutput(strLine, __FILE__, __LINE__);
    // The reserved size is cast to long long to match the %I64d conversion.
    _DebugOutputFormat("pool base %p, %I64d bytes reserved", KrGranularity::_GetBase(),
                       static_cast<long long>(KrGranularity::_stReservedSize));

    // Take records the state, so it must run before either report.
    const auto pState = std::make_unique<KrGranularityState>();
    pState->Take();
    pState->ReportToDebugOutput();
    pState->ReportToStdout();
}

}  // namespace

int main(int argc, char** argv) {
    constexpr char kUsage[] =
        "usage: krdemo\n"
        "       krdemo --help | --version\n"
        "A short run of the runtime library: the pool, strings, the debug file and the memory\n"
        "report.\n";
    // A negative result means neither help nor version was asked for; otherwise it is the exit
    // code.
    if (const int nExit = plat::AnswerHelpOrVersion(argc, argv, "krdemo", kUsage); nExit >= 0) {
        return nExit;
    }
    try {
        // The pool must exist before any KrString is built in Run.
        KrGranularity::_AllocMem(64 * 1024 * 1024);
        // The name of the debug file comes first and the name of an environment variable second;
        // the line is printed only when OpenDebugEx reports success.
        if (OpenDebugEx("krdemo.err", "NEXA_DEBUG_FILE")) printf("debug file: krdemo.err\n");
        Run();
    } catch (const KrError& error) {
        printf("%s\n", error.GetCharPtr());
        return 1;
    } catch (...) {
        printf("unknown exception\n");
        return 1;
    }
    return 0;
}
