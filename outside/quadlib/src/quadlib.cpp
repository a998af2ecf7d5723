/*
 * Implements the C calls on top of the state file for each controller. Each controller opened by
 * Init is kept in a process-wide set guarded by a mutex; every call other than Init is refused
 * while its controller is absent from that set. Read loads the file without the lock, relying on
 * whole-file replacement, and serves GetConfig and StartStack. Init, SetConfigPassive,
 * GetCellValues and Exit go through Change, which runs a lambda on the state under its lock and
 * turns the outcome into the call's return code.
 */
#include "quadlib/quadlib.h"

#include <algorithm>
#include <mutex>
#include <set>

#include "quadlib/controller_state.h"

namespace quad {
namespace {

// Controllers this process opened with Init and has not closed with Exit.
class OpenControllers {
public:
    void Add(uint32_t ulPccNo) {
        std::lock_guard lock(mutex_);
        open_.insert(ulPccNo);
    }
    bool Contains(uint32_t ulPccNo) {
        std::lock_guard lock(mutex_);
        return open_.count(ulPccNo) == 1;
    }
    bool Remove(uint32_t ulPccNo) {
        std::lock_guard lock(mutex_);
        return open_.erase(ulPccNo) == 1;
    }

private:
    std::mutex mutex_;
    std::set<uint32_t> open_;
};

// A function-local static is created once on first use, and its initialisation is thread-safe, so
// every thread shares one set.
OpenControllers& Opened() {
    static OpenControllers controllers;
    return controllers;
}

std::filesystem::path StatePath(uint32_t ulPccNo) {
    const std::filesystem::path dir = StateDirectoryFromEnvironment();
    // An empty directory stays empty, and Change and Read report that as QUAD_ERR_NO_CONTROLLER.
    return dir.empty() ? dir : ControllerStatePath(dir, ulPccNo);
}

// Applies change to the controller's state under its lock. change returns the call's result;
// the state is written back only when it gives QUAD_OK or bKeepOnError is set.
int Change(uint32_t ulPccNo, bool bKeepOnError,
           const std::function<int(ControllerState&)>& change) {
    const std::filesystem::path path = StatePath(ulPccNo);
    // This first load separates a missing or invalid state (QUAD_ERR_NO_CONTROLLER) from a failure
    // inside UpdateControllerState, which is reported as QUAD_ERR_STATE_WRITE.
    if (path.empty() || !LoadControllerState(path)) return QUAD_ERR_NO_CONTROLLER;
    int nResult = QUAD_OK;
    const bool bWritten = UpdateControllerState(path, [&](ControllerState& state) {
        nResult = change(state);
        // When this gives false, UpdateControllerState leaves the file alone yet returns true, so
        // the lambda's error is returned. Example: a serial mismatch returns 5 and writes nothing.
        return nResult == QUAD_OK || bKeepOnError;
    });
    return bWritten ? nResult : QUAD_ERR_STATE_WRITE;
}

int Read(uint32_t ulPccNo, const std::function<int(const ControllerState&)>& read) {
    if (!Opened().Contains(ulPccNo)) return QUAD_ERR_NOT_OPEN;
    const std::filesystem::path path = StatePath(ulPccNo);
    const std::optional<ControllerState> state =
        path.empty() ? std::nullopt : LoadControllerState(path);
    return state ? read(*state) : QUAD_ERR_NO_CONTROLLER;
}

bool IsStack(int nStack) { return nStack >= 1 && nStack <= QUAD_STACKS; }

}  // namespace
}  // namespace quad

using quad::ControllerState;

int Init(uint32_t ulPccNo) {
    const int nResult = quad::Change(ulPccNo, false, [](ControllerState& state) {
        ++state.inits;
        return QUAD_OK;
    });
    // The controller counts as open only after its Init was counted in the file; Init on an open
    // controller counts again.
    if (nResult == QUAD_OK) quad::Opened().Add(ulPccNo);
    return nResult;
}

int GetConfig(int32_t* panConfig, int32_t* panSerialNo, uint32_t ulPccNo) {
    if (panConfig == nullptr || panSerialNo == nullptr) return QUAD_ERR_ARGUMENT;
    return quad::Read(ulPccNo, [&](const ControllerState& state) {
        std::copy(state.config.begin(), state.config.end(), panConfig);
        std::copy(state.serialNo.begin(), state.serialNo.end(), panSerialNo);
        return QUAD_OK;
    });
}

int SetConfigPassive(const int32_t* panConfig, const int32_t* panSerialNo, uint32_t ulPccNo) {
    if (panConfig == nullptr || panSerialNo == nullptr) return QUAD_ERR_ARGUMENT;
    if (!quad::Opened().Contains(ulPccNo)) return QUAD_ERR_NOT_OPEN;
    return quad::Change(ulPccNo, false, [&](ControllerState& state) {
        // All eight serial words must equal the controller's own.
        if (!std::equal(state.serialNo.begin(), state.serialNo.end(), panSerialNo)) {
            return static_cast<int>(QUAD_ERR_SERIAL_MISMATCH);
        }
        std::copy(panConfig, panConfig + QUAD_CONFIG_WORDS, state.config.begin());
        state.passive = true;
        return static_cast<int>(QUAD_OK);
    });
}

int StartStack(int iStackIdx, int iStackNo, uint32_t ulPccNo) {
    if (!quad::IsStack(iStackIdx) || !quad::IsStack(iStackNo)) return QUAD_ERR_ARGUMENT;
    return quad::Read(ulPccNo, [&](const ControllerState& state) {
        // The answer comes from the stack at iStackIdx; iStackNo is only range-checked, and
        // nothing is written.
        return static_cast<int>(state.StackNo(iStackIdx).error);
    });
}

int GetCellValues(int iStackIdx, int iNumberOfCells, int32_t* paiUcell, int32_t* paiFlags,
                  uint32_t ulPccNo) {
    if (!quad::IsStack(iStackIdx) || iNumberOfCells < 1 || iNumberOfCells > QUAD_CELLS ||
        paiUcell == nullptr || paiFlags == nullptr) {
        return QUAD_ERR_ARGUMENT;
    }
    if (!quad::Opened().Contains(ulPccNo)) return QUAD_ERR_NOT_OPEN;
    // The read is counted also when the stack does not answer: it reached the controller. The
    // cells are handed out only once the count is stored, so a failed call leaves them alone.
    quad::Stack stack;
    const int nResult = quad::Change(ulPccNo, true, [&](ControllerState& state) {
        ++state.reads;
        // The stack is copied while the lock is held, so the cells handed out below come from the
        // state whose read count was stored.
        stack = state.StackNo(iStackIdx);
        return static_cast<int>(stack.error);
    });
    if (nResult != QUAD_OK) return nResult;
    // Array index i holds cell number i + 1.
    for (int i = 0; i < iNumberOfCells; ++i) {
        paiUcell[i] = stack.cells[static_cast<size_t>(i)].value;
        paiFlags[i] = stack.cells[static_cast<size_t>(i)].flags;
    }
    return QUAD_OK;
}

int Exit(uint32_t ulPccNo) {
    // Removal comes first, so the controller counts as closed for this process even when the exits
    // count cannot be written.
    if (!quad::Opened().Remove(ulPccNo)) return QUAD_ERR_NOT_OPEN;
    return quad::Change(ulPccNo, false, [](ControllerState& state) {
        ++state.exits;
        return QUAD_OK;
    });
}
