#include "PassingFiles.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

#include "platform/stop_signals.h"

namespace {

// The signal handler reads the slots, so they are plain buffers; a slot counts only while its
// flag is set, which happens after its path is complete and is cleared before it is reused.
struct Slot {
    char szPath[PATH_MAX];
    volatile sig_atomic_t bUsed;
};
Slot g_aSlots[kMaxPassingFiles];

// Only async-signal-safe calls: unlink, signal and raise.
void RemoveAndStop(int nSignal) {
    for (Slot& slot : g_aSlots) {
        if (slot.bUsed) unlink(slot.szPath);
    }
    signal(nSignal, SIG_DFL);
    raise(nSignal);
}

}  // namespace

void InstallPassingFileRemoval() { plat::InstallStopSignalHandler(RemoveAndStop); }

PassingFile::PassingFile(const std::filesystem::path& path) {
    const std::string& strPath = path.native();
    if (strPath.size() >= PATH_MAX) return;
    for (int n = 0; n < kMaxPassingFiles; ++n) {
        Slot& slot = g_aSlots[n];
        if (slot.bUsed) continue;
        std::memcpy(slot.szPath, strPath.c_str(), strPath.size() + 1);
        slot.bUsed = 1;
        _nSlot = n;
        return;
    }
}

PassingFile::~PassingFile() {
    if (_nSlot >= 0) g_aSlots[_nSlot].bUsed = 0;
}

StopSignalsHeld::StopSignalsHeld() {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGINT);
    sigaddset(&stop, SIGTERM);
    sigprocmask(SIG_BLOCK, &stop, &_previous);
}

StopSignalsHeld::~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &_previous, nullptr); }
