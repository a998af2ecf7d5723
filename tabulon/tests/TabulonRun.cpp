#include "TabulonRun.h"

#include "TempDir.h"
#include "TestProcess.h"

TabulonRun RunTabulon(const std::vector<std::string>& vecArgs, const std::string& strDir) {
    // The captured output goes apart from strDir, whose files the tests compare and list.
    const TempDir capture("tabulon_run.");
    TabulonRun run;
    if (capture.Path().empty()) return run;
    // Large tables under the sanitizers take a while; a hung Tabulon still ends the test.
    constexpr uint32_t kTimeoutMs = 300000;
    const ProgramRun program =
        RunAndCapture(TABULON_PATH, vecArgs, capture.Path(), kTimeoutMs, true, strDir);
    run.strOutput = program.out;
    run.nExitCode = program.exitCode;
    return run;
}
