// Recscope: shows what a binary archive file holds.
#include <cstdio>
#include <string_view>

#include "BinArch.h"
#include "RecscopeCommand.h"
#include "kr/KrDebugOutput.h"
#include "kr/KrGranularity.h"
#include "kr/KrThrow.h"
#include "platform/console_keys.h"
#include "platform/suite_version.h"

namespace {

constexpr size_t kPoolBytes = 0x4000000;

void Dispatch(const RecscopeCommand& command, BinArch& binArch) {
    if (command.action == RecscopeAction::Usage) {
        std::fputs(kRecscopeUsage, stdout);
        return;
    }
    binArch.Open(command.pszFileName);
    switch (command.action) {
        case RecscopeAction::Info:
            binArch.PrintInfo();
            break;
        case RecscopeAction::ObjectList:
            binArch.PrintObjectList();
            break;
        case RecscopeAction::RecordList:
            binArch.PrintRecordList();
            break;
        case RecscopeAction::ObjectHistory:
            binArch.PrintObjectHistory(command.pszArgument);
            break;
        case RecscopeAction::TimeSlice:
            binArch.PrintTimeSlice(
                KrTime().FromFormatedString(BinArch::TIME_PATTERN, command.pszArgument));
            break;
        case RecscopeAction::Usage:
            break;
    }
}

void WaitForKey() {
    std::printf("\nPress any key to exit.\n");
    std::fflush(stdout);
    plat::WaitAnyKey();
}

}  // namespace

int main(int argc, char** argv) {
    // A file cannot be named so by accident: these words answer at once, without the wait.
    if (argc == 2 && plat::AsksForHelp(argv[1])) {
        std::fputs(kRecscopeUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::string_view(argv[1]) == "--version")
        return plat::PrintVersion("Recscope");
    RecscopeCommand command = ParseRecscopeCommand(argc, argv);
    bool bWait = WaitsForKey(command.action);
    // One handler over everything, the pool included: whatever fails ends in its message and the
    // wait, never in an abort.
    try {
        KrGranularity::_AllocMem(kPoolBytes);
        OpenDebugEx("Recscope.err", "NEXA_DEBUG_FILE");
        BinArch binArch;
        Dispatch(command, binArch);
    } catch (const KrError& error) {
        std::fputs(error, stdout);
        bWait = true;
    } catch (...) {
        std::fputs("unknown exception\n", stdout);
        bWait = true;
    }
    if (bWait) WaitForKey();
    return 0;
}
