// Sampex: without arguments the dialog; with --export the headless export of an archive table
// to an export file, for scripts and machines without a display (no window system is touched).
#include <cstdio>
#include <string>

#include "ExportRun.h"
#include "HeadlessUi.h"
#include "PatternFile.h"
#include "SampexApp.h"
#include "kr/KrGranularity.h"
#include "platform/suite_version.h"

namespace {

// 64u << 20 is 64 MiB, the memory pool made ready before a headless run.
constexpr size_t kPoolBytes = 64u << 20;
// These exit codes match the ones the usage text promises.
constexpr int kExitWritten = 0;
constexpr int kExitNothingWritten = 1;
constexpr int kExitUsage = 2;

constexpr const char* kUsage =
    "usage: Sampex --export <archive.dbf> <target.txt> --interval <s> --pattern <file.pat>\n"
    "              [--keep-stop-records] [--keep-undefined-status] [--overwrite] [--timings]\n"
    "       Sampex\n"
    "  --export samples the archive table at the interval (1 to 3600 s) into the tab-separated\n"
    "  export file, one column per point of the pattern file. Stop records and values of\n"
    "  undefined status are left out unless kept; an existing target is replaced only with\n"
    "  --overwrite. --timings shows each phase's wall time on standard error.\n"
    "  Exit code: 0 written, 1 nothing to write, 2 usage or input error.\n"
    "  Without arguments Sampex opens its dialog, one instance per user: a second start\n"
    "  brings the first one's window forward and ends.\n";

struct Options {
    ExportRequest request;
    std::string strPatternFile;
    bool bOverwrite = false;
    bool bTimings = false;
};

// An empty problem prints only the usage text. The return value is meant to be used as the exit
// code.
int Usage(const std::string& strProblem) {
    if (!strProblem.empty()) std::fprintf(stderr, "Sampex: %s\n", strProblem.c_str());
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

bool ParseOptions(int argc, char** argv, Options& options, std::string& strProblem) {
    ExportRequest& request = options.request;
    // Stop records and undefined-status values are left out unless the keep options are given.
    request.bOmitStopRecords = true;
    request.bOmitUndefinedStatus = true;
    bool bExport = false;
    bool bInterval = false;
    // Options may come in any order, and a repeated option overwrites the earlier value. For
    // "Sampex --export a.dbf b.txt --interval 10 --pattern p.pat", --export at 1 takes 2 and 3,
    // --interval at 4 takes 5, and --pattern at 6 takes 7.
    for (int i = 1; i < argc; ++i) {
        const std::string strArg = argv[i];
        // An option whose values would run past the end of argv falls through to the error branch.
        // A trailing "--interval", for example, is reported as unknown or missing its value.
        if (strArg == "--export" && i + 2 < argc) {
            request.strSource = argv[++i];
            request.strTarget = argv[++i];
            bExport = true;
        } else if (strArg == "--interval" && i + 1 < argc) {
            request.strSamplingText = argv[++i];
            bInterval = true;
        } else if (strArg == "--pattern" && i + 1 < argc) {
            options.strPatternFile = argv[++i];
        } else if (strArg == "--keep-stop-records") {
            request.bOmitStopRecords = false;
        } else if (strArg == "--keep-undefined-status") {
            request.bOmitUndefinedStatus = false;
        } else if (strArg == "--overwrite") {
            options.bOverwrite = true;
        } else if (strArg == "--timings") {
            options.bTimings = true;
        } else {
            strProblem = "unknown option or missing value: " + strArg;
            return false;
        }
    }
    // The three value options must all have been seen. The interval's range is not checked here
    // but is left to the run.
    if (!bExport || !bInterval || options.strPatternFile.empty()) {
        strProblem = "--export, --interval and --pattern are needed";
        return false;
    }
    return true;
}

// --export anywhere on the line picks the headless path. Without it, the arguments are handed to
// the dialog.
bool AsksForExport(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--export") return true;
    }
    return false;
}

int RunHeadless(const Options& options) {
    PatternFileContents pattern;
    std::string strProblem;
    // An unreadable pattern file counts as an input error, exit code 2.
    if (!ReadPatternFile(options.strPatternFile, pattern, strProblem)) {
        std::fprintf(stderr, "Sampex: %s\n", strProblem.c_str());
        return kExitUsage;
    }
    HeadlessUi ui(options.bOverwrite, options.bTimings);
    if (pattern.bLimitReached) {
        // With an icon, this message goes to standard error, not standard output.
        ui.Message("The limit of objects has been reached!", BoxIcon::Exclamation);
    }
    ExportRequest request = options.request;
    request.vecPattern = std::move(pattern.vecEntries);
    // A fresh archive table set is used for this single run and released when the function
    // returns.
    ArchiveBaseHolder bases;
    switch (RunExport(request, bases, ui)) {
        case ExportOutcome::Written:
            return kExitWritten;
        case ExportOutcome::NothingWritten:
            return kExitNothingWritten;
        case ExportOutcome::Failed:
            break;
    }
    // Failed, and any outcome not listed, ends with the input-error code.
    return kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    // Help and --version are recognised only as the sole argument. Mixed with other arguments they
    // go to the dialog path or to option parsing.
    if (argc == 2 && plat::AsksForHelp(argv[1])) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--version") return plat::PrintVersion("Sampex");
    if (!AsksForExport(argc, argv)) return RunSampexDialog(argc, argv, kUsage);
    Options options;
    std::string strProblem;
    if (!ParseOptions(argc, argv, options, strProblem)) return Usage(strProblem);
    // The pool is allocated only after the options are accepted, so a usage error returns before
    // any allocation.
    KrGranularity::_AllocMem(kPoolBytes);
    return RunHeadless(options);
}
