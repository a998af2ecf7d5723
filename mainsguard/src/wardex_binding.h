// The UPS library's operations, bound by ordinal.
#pragma once

#include <optional>

#include "wardex/wardex.h"

struct WardexBinding {
    wardex::OpenProc pfnOpen;
    wardex::InitialiseProc pfnInitialise;
    wardex::ReadWordProc pfnReadShutdownTime;
    wardex::SetWordProc pfnSetShutdownTime;
    wardex::ReadWordProc pfnReadPowerFailTime;
    wardex::SetWordProc pfnSetPowerFailTime;
    wardex::HandleProc pfnStore;
    wardex::ReadWordProc pfnReadShutdownStatus;
    wardex::HandleProc pfnClose;

    // Nothing when the library lacks one of the operations.
    static std::optional<WardexBinding> Bind();
};
