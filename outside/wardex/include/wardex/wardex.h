// The UPS library. Its operations are reached by ordinal number, the way the monitoring
// product's own library is bound: look an operation up with GetProcByOrdinal and call it through
// the pointer type listed beside its ordinal. Every operation returns kOk on success.
//
// This build drives a simulated UPS whose state lives in the file named by the environment
// variable WARDEX_STATE (see ups_state.h); tools/upssim changes that state from outside.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wardex {

constexpr uint32_t kOrdinalOpen = 2;                 // OpenProc
constexpr uint32_t kOrdinalInitialise = 9;           // InitialiseProc
constexpr uint32_t kOrdinalReadShutdownTime = 74;    // ReadWordProc
constexpr uint32_t kOrdinalSetShutdownTime = 73;     // SetWordProc
constexpr uint32_t kOrdinalReadPowerFailTime = 83;   // ReadWordProc
constexpr uint32_t kOrdinalSetPowerFailTime = 82;    // SetWordProc
constexpr uint32_t kOrdinalStore = 7;                // HandleProc
constexpr uint32_t kOrdinalReadShutdownStatus = 75;  // ReadWordProc
constexpr uint32_t kOrdinalClose = 3;                // HandleProc

constexpr int kOk = 0;
constexpr int kBadHandle = 1;   // not a handle that Open gave out, or closed
constexpr int kNoUps = 2;       // WARDEX_STATE unset, or its state file missing or invalid
constexpr int kStateWrite = 3;  // the state file could not be written

// Size of the product text buffer that Initialise fills (zero-terminated).
constexpr size_t kProductTextSize = 52;

// Fills in a new handle (0 on failure).
using OpenProc = int (*)(uint32_t* phHandle);
// Checks that the UPS answers and copies its product text into a kProductTextSize buffer.
using InitialiseProc = int (*)(uint32_t hHandle, char* pszProductText);
// Shutdown time and power-fail time in seconds; shutdown status 0 = no shutdown requested.
using ReadWordProc = int (*)(uint32_t hHandle, uint16_t* pusValue);
using SetWordProc = int (*)(uint32_t hHandle, uint16_t usValue);
// Store: makes the times set so far the UPS's stored settings. Close: gives the handle back.
using HandleProc = int (*)(uint32_t hHandle);

using Proc = void (*)();

// The operation with that ordinal, or null; cast it to the type named beside the ordinal.
Proc GetProcByOrdinal(uint32_t ulOrdinal);

}  // namespace wardex
