/*
 * Implements the library's operations over the state file and exposes them through
 * GetProcByOrdinal. Open records the path from WARDEX_STATE in a process-wide HandleTable; each
 * other operation first maps its handle back to that path. The read operations then load the file
 * afresh through Read, and the set and store operations go through Change and UpdateUpsState.
 * Nothing about the UPS is cached, so every call sees changes made from outside, and a handle
 * stays in the table until Close whatever happens to the file.
 */
#include "wardex/wardex.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "wardex/ups_state.h"

namespace wardex {
namespace {

// Open handles and the state file each one was opened on.
class HandleTable {
public:
    // Handles count up from 1, leaving 0 as Open's failure value.
    uint32_t Add(std::filesystem::path statePath) {
        std::lock_guard lock(mutex_);
        const uint32_t handle = nextHandle_++;
        paths_.emplace(handle, std::move(statePath));
        return handle;
    }
    // Returns a copy of the path, so the caller can use it after the mutex is released even if
    // another thread closes the handle meanwhile.
    std::optional<std::filesystem::path> Find(uint32_t handle) {
        std::lock_guard lock(mutex_);
        auto it = paths_.find(handle);
        if (it == paths_.end()) return std::nullopt;
        return it->second;
    }
    bool Remove(uint32_t handle) {
        std::lock_guard lock(mutex_);
        return paths_.erase(handle) == 1;
    }

private:
    std::mutex mutex_;
    std::map<uint32_t, std::filesystem::path> paths_;
    uint32_t nextHandle_ = 1;
};

// A function-local static is built on first use, so the table exists before any operation touches
// it, whatever the order of static initialisation.
HandleTable& Handles() {
    static HandleTable table;
    return table;
}

// field picks the number to report, e.g. &UpsState::shutdownTime; an unknown handle is reported
// before a null output pointer, which counts as kNoUps.
int Read(uint32_t hHandle, uint16_t* pusValue, uint16_t UpsState::*field) {
    const auto path = Handles().Find(hHandle);
    if (!path) return kBadHandle;
    if (pusValue == nullptr) return kNoUps;
    const std::optional<UpsState> state = LoadUpsState(*path);
    if (!state) return kNoUps;
    *pusValue = (*state).*field;
    return kOk;
}

int Change(uint32_t hHandle, const std::function<void(UpsState&)>& change) {
    const auto path = Handles().Find(hHandle);
    if (!path) return kBadHandle;
    // This first load sorts a missing or invalid file into kNoUps, so kStateWrite covers only
    // failures inside UpdateUpsState.
    if (!LoadUpsState(*path)) return kNoUps;
    return UpdateUpsState(*path, change) ? kOk : kStateWrite;
}

int Open(uint32_t* phHandle) {
    // A null pointer is refused; otherwise the handle is cleared first so every later failure
    // leaves 0 behind.
    if (phHandle == nullptr) return kBadHandle;
    *phHandle = 0;
    std::filesystem::path path = StatePathFromEnvironment();
    // The state file itself is not checked: Open succeeds before it exists, and later calls report
    // kNoUps.
    if (path.empty()) return kNoUps;
    *phHandle = Handles().Add(std::move(path));
    return kOk;
}

int Initialise(uint32_t hHandle, char* pszProductText) {
    const auto path = Handles().Find(hHandle);
    if (!path) return kBadHandle;
    const std::optional<UpsState> state = LoadUpsState(*path);
    if (!state) return kNoUps;
    if (pszProductText != nullptr) {
        // Copies at most 51 bytes and terminates: "Bench UPS 1500" gives 14 bytes and '\0' at
        // index 14. With a null buffer the file is still checked but nothing is copied.
        const size_t length = std::min(state->product.size(), kProductTextSize - 1);
        std::memcpy(pszProductText, state->product.data(), length);
        pszProductText[length] = '\0';
    }
    return kOk;
}

int ReadShutdownTime(uint32_t hHandle, uint16_t* pusSeconds) {
    return Read(hHandle, pusSeconds, &UpsState::shutdownTime);
}

int SetShutdownTime(uint32_t hHandle, uint16_t usSeconds) {
    return Change(hHandle, [usSeconds](UpsState& state) { state.shutdownTime = usSeconds; });
}

int ReadPowerFailTime(uint32_t hHandle, uint16_t* pusSeconds) {
    return Read(hHandle, pusSeconds, &UpsState::powerFailTime);
}

int SetPowerFailTime(uint32_t hHandle, uint16_t usSeconds) {
    return Change(hHandle, [usSeconds](UpsState& state) { state.powerFailTime = usSeconds; });
}

int Store(uint32_t hHandle) {
    // Both stored times take the current ones in one update, so a reader never sees one stored and
    // the other not.
    return Change(hHandle, [](UpsState& state) {
        state.storedShutdownTime = state.shutdownTime;
        state.storedPowerFailTime = state.powerFailTime;
    });
}

int ReadShutdownStatus(uint32_t hHandle, uint16_t* pusStatus) {
    return Read(hHandle, pusStatus, &UpsState::shutdownStatus);
}

// A second Close finds nothing to erase and returns kBadHandle.
int Close(uint32_t hHandle) { return Handles().Remove(hHandle) ? kOk : kBadHandle; }

// Taking the pointer as the public type first checks each operation's signature.
template <class Pointer>
Proc AsProc(Pointer function) {
    return reinterpret_cast<Proc>(function);
}

}  // namespace

Proc GetProcByOrdinal(uint32_t ulOrdinal) {
    switch (ulOrdinal) {
        case kOrdinalOpen:
            return AsProc<OpenProc>(Open);
        case kOrdinalInitialise:
            return AsProc<InitialiseProc>(Initialise);
        case kOrdinalReadShutdownTime:
            return AsProc<ReadWordProc>(ReadShutdownTime);
        case kOrdinalSetShutdownTime:
            return AsProc<SetWordProc>(SetShutdownTime);
        case kOrdinalReadPowerFailTime:
            return AsProc<ReadWordProc>(ReadPowerFailTime);
        case kOrdinalSetPowerFailTime:
            return AsProc<SetWordProc>(SetPowerFailTime);
        case kOrdinalStore:
            return AsProc<HandleProc>(Store);
        case kOrdinalReadShutdownStatus:
            return AsProc<ReadWordProc>(ReadShutdownStatus);
        case kOrdinalClose:
            return AsProc<HandleProc>(Close);
        default:
            // Any other ordinal, such as 1, has no operation.
            return nullptr;
    }
}

}  // namespace wardex
