// State of one simulated controller, kept in "controller<number>.state" under $QUADSIM_DIR. The
// library and quadsim share it; it is text, one item a line:
//
//   config <8 words>          the configuration GetConfig hands out
//   serial <8 words>          serial numbers of the controller's modules
//   passive <0|1>             1 once SetConfigPassive was accepted
//   inits <n>                 Init calls so far
//   exits <n>                 Exit calls so far
//   reads <n>                 GetCellValues calls that reached the controller
//   stack <1..8> error <n>    this stack answers with error n (n >= 100); absent = it answers
//   cell <stack>.<cell> <value> <flags>   absent = value 0, flags 0
//
// Readers take the file as it is; a change is made under an exclusive lock on "<file>.lock" and
// lands by renaming a complete new file over the old one, so a reader never sees half a file and
// two writers never lose each other's change.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "quadlib/quadlib.h"

namespace quad {

constexpr const char* kDirVariable = "QUADSIM_DIR";

struct Cell {
    int32_t value = 0;
    int32_t flags = 0;
};

struct Stack {
    int32_t error = QUAD_OK;  // QUAD_OK, or the error number the stack answers with
    std::array<Cell, QUAD_CELLS> cells{};
};

struct ControllerState {
    std::array<int32_t, QUAD_CONFIG_WORDS> config{};
    std::array<int32_t, QUAD_SERIAL_WORDS> serialNo{};
    bool passive = false;
    uint32_t inits = 0;
    uint32_t exits = 0;
    uint32_t reads = 0;
    std::array<Stack, QUAD_STACKS> stacks{};

    // Stack and cell numbers count from 1; the caller has checked them.
    Stack& StackNo(int nStack) { return stacks[static_cast<size_t>(nStack - 1)]; }
    const Stack& StackNo(int nStack) const { return stacks[static_cast<size_t>(nStack - 1)]; }
    Cell& CellNo(int nStack, int nCell) {
        return StackNo(nStack).cells[static_cast<size_t>(nCell - 1)];
    }
};

// A fresh controller: every stack fitted and answering, all cells 0, serial numbers
// number * 1000 + module (1..8), not passive, no calls counted.
ControllerState NewControllerState(uint32_t ulPccNo);

// The folder named by QUADSIM_DIR; empty when the variable is unset or empty.
std::filesystem::path StateDirectoryFromEnvironment();
std::filesystem::path ControllerStatePath(const std::filesystem::path& dir, uint32_t ulPccNo);

std::string FormatControllerState(const ControllerState& state);
// Nothing when a line is malformed, a number is out of range, a single item is missing or
// repeated, or a stack's error number is below QUAD_FIRST_STACK_ERROR.
std::optional<ControllerState> ParseControllerState(std::string_view text);

// Nothing when the file is missing, unreadable or invalid.
std::optional<ControllerState> LoadControllerState(const std::filesystem::path& path);

// Replaces the state with the given one (also when the file is missing or invalid).
[[nodiscard]] bool ResetControllerState(const std::filesystem::path& path,
                                        const ControllerState& state);

// Loads the state, lets change apply itself and writes the result back, all under the lock.
// change returns false to leave the file as it is (the call still succeeds). False when the
// state cannot be loaded or written; the file is then unchanged.
[[nodiscard]] bool UpdateControllerState(const std::filesystem::path& path,
                                         const std::function<bool(ControllerState&)>& change);

// "<stack>.<cell>" with stack 1..8 and cell 1..180.
std::optional<std::pair<int, int>> ParseCellAddress(std::string_view text);
// A decimal 32-bit number with an optional sign.
std::optional<int32_t> ParseLong(std::string_view text);

}  // namespace quad
