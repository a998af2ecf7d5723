// quadsim: shows and changes the simulated CAN controllers behind the quadlib library.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/suite_version.h"
#include "quadlib/controller_state.h"

namespace {

// kExitFailure is for a state file that cannot be loaded, changed or written; kExitUsage is for
// bad arguments and for a missing state folder.
constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;
// fail uses this when no error is given, and it is also the smallest error fail accepts.
constexpr int32_t kDefaultStackError = QUAD_FIRST_STACK_ERROR;

// Usage() writes this to stderr after bad arguments; --help writes it to stdout and exits 0.
constexpr const char* kUsage =
    "Usage: quadsim <command> <controller> [arguments]\n"
    "       quadsim --help | --version\n"
    "  init <controller>                              create or reset: cells 0, stacks answer\n"
    "  show <controller>                              print the controller's state\n"
    "  set <controller> <stack>.<cell>=<value> ...    set cell values\n"
    "  flags <controller> <stack>.<cell>=<flags> ...  set cell flag words (0x... for hex)\n"
    "  fail <controller> <stack> [error]              the stack answers with error (>= 100,\n"
    "                                                 default 100)\n"
    "  recover <controller> <stack>                   the stack answers again\n"
    "Stacks are 1..8, cells 1..180. The state files live in the folder named by QUADSIM_DIR.\n";

using Change = std::function<void(quad::ControllerState&)>;

// Stacks and cells are numbered from 1, so cell n is cells[n - 1]. A stack's error line appears
// only when its error is not QUAD_OK, and a cell whose value and flags are both 0 is skipped, so a
// freshly initialised controller prints no cell lines.
void ShowCells(const quad::ControllerState& state) {
    for (int nStack = 1; nStack <= QUAD_STACKS; ++nStack) {
        const quad::Stack& stack = state.StackNo(nStack);
        if (stack.error != QUAD_OK)
            std::printf("stack %d: fails with error %d\n", nStack, stack.error);
        for (int nCell = 1; nCell <= QUAD_CELLS; ++nCell) {
            const quad::Cell& cell = stack.cells[static_cast<size_t>(nCell - 1)];
            if (cell.value == 0 && cell.flags == 0) continue;
            std::printf("cell %d.%d  value %d  flags 0x%08X\n", nStack, nCell, cell.value,
                        static_cast<unsigned>(cell.flags));
        }
    }
}

// Loads the state from the file on every call, so after a change it prints what was actually
// stored, not what was meant to be stored.
int Show(const std::filesystem::path& path, uint32_t ulPccNo) {
    const std::optional<quad::ControllerState> state = quad::LoadControllerState(path);
    if (!state) {
        std::fprintf(stderr,
                     "quadsim: no valid state of controller %u in %s (run: quadsim init %u)\n",
                     ulPccNo, path.c_str(), ulPccNo);
        return kExitFailure;
    }
    std::printf("controller %u: %s, inits %u, exits %u, reads %u\n", ulPccNo,
                state->passive ? "passive" : "active", state->inits, state->exits, state->reads);
    std::printf("config");
    for (int32_t word : state->config) std::printf(" %d", word);
    std::printf("\nserial");
    for (int32_t word : state->serialNo) std::printf(" %d", word);
    std::printf("\n");
    ShowCells(*state);
    return 0;
}

// The callback always returns true, so a false result can only come from UpdateControllerState
// itself. On success the state is read back and printed through Show.
int Apply(const std::filesystem::path& path, uint32_t ulPccNo, const Change& change) {
    const bool ok = quad::UpdateControllerState(path, [&](quad::ControllerState& state) {
        change(state);
        return true;
    });
    if (ok) return Show(path, ulPccNo);
    std::fprintf(stderr, "quadsim: cannot change controller %u in %s (run: quadsim init %u)\n",
                 ulPccNo, path.c_str(), ulPccNo);
    return kExitFailure;
}

// A decimal number with an optional sign, or "0x" and up to eight hexadecimal digits (handy for
// flag words).
std::optional<int32_t> ParseNumber(std::string_view text) {
    // Decimal text goes to quad::ParseLong. Hex digits are read into a uint32_t, so more than
    // eight significant digits overflow and are rejected. The cast then makes values such as
    // 0xFFFFFFFF come out as -1.
    if (!text.starts_with("0x") && !text.starts_with("0X")) return quad::ParseLong(text);
    text.remove_prefix(2);
    uint32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, 16);
    // A bare "0x" and trailing non-hex characters, as in "0x1g", are both rejected.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return static_cast<int32_t>(value);
}

// "<stack>.<cell>=<number>" items; nothing (and the faulty item named) when one is malformed.
std::optional<Change> CellChanges(const std::vector<std::string_view>& items,
                                  int32_t quad::Cell::*field) {
    // Every item is parsed before anything is applied, so a single bad item leaves the controller
    // unchanged.
    std::vector<std::pair<std::pair<int, int>, int32_t>> changes;
    for (std::string_view item : items) {
        // Without an '=', substr(0, npos) takes the whole item as the address, and number stays
        // empty, so the item is rejected.
        const size_t equals = item.find('=');
        const auto address = quad::ParseCellAddress(item.substr(0, equals));
        const std::optional<int32_t> number =
            equals == std::string_view::npos ? std::nullopt : ParseNumber(item.substr(equals + 1));
        if (!address || !number) {
            std::fprintf(stderr,
                         "quadsim: %.*s is no <stack>.<cell>=<number> (stack 1..8, "
                         "cell 1..180)\n",
                         static_cast<int>(item.size()), item.data());
            return std::nullopt;
        }
        changes.emplace_back(*address, *number);
    }
    // With no items at all the result is empty with no message of its own; the caller then prints
    // the usage.
    if (changes.empty()) return std::nullopt;
    // The lambda copies changes, so it outlives this function. The member pointer chooses value or
    // flags, which lets set and flags share this code. Items are applied in order, so a later item
    // for the same cell wins.
    return [changes, field](quad::ControllerState& state) {
        for (const auto& [address, number] : changes) {
            state.CellNo(address.first, address.second).*field = number;
        }
    };
}

std::optional<int> StackArgument(std::string_view text) {
    const std::optional<int32_t> stack = quad::ParseLong(text);
    if (!stack || *stack < 1 || *stack > QUAD_STACKS) return std::nullopt;
    return *stack;
}

int Usage() {
    std::fputs(kUsage, stderr);
    return kExitUsage;
}

// show and init take nothing after the controller. The other commands take a stack number as their
// first argument.
int Run(std::string_view command, uint32_t ulPccNo, const std::vector<std::string_view>& rest,
        const std::filesystem::path& path) {
    if (command == "show" && rest.empty()) return Show(path, ulPccNo);
    if (command == "init" && rest.empty()) {
        // errno is cleared beforehand so that a failure which sets no errno gets the fallback text
        // instead of a stale error.
        errno = 0;
        if (!quad::ResetControllerState(path, quad::NewControllerState(ulPccNo))) {
            std::fprintf(stderr, "quadsim: cannot write %s: %s\n", path.c_str(),
                         errno != 0 ? std::strerror(errno) : "the file could not be replaced");
            return kExitFailure;
        }
        return Show(path, ulPccNo);
    }
    if (command == "set" || command == "flags") {
        const auto change =
            CellChanges(rest, command == "set" ? &quad::Cell::value : &quad::Cell::flags);
        return change ? Apply(path, ulPccNo, *change) : Usage();
    }
    // The stack is checked before the command name, so an unknown command also ends in Usage,
    // either here or at the end.
    const std::optional<int> stack = rest.empty() ? std::nullopt : StackArgument(rest[0]);
    if (!stack) return Usage();
    if (command == "recover" && rest.size() == 1) {
        return Apply(path, ulPccNo,
                     [&](quad::ControllerState& s) { s.StackNo(*stack).error = QUAD_OK; });
    }
    // fail takes the stack and an optional error; an error below QUAD_FIRST_STACK_ERROR is refused
    // with the usage text.
    if (command == "fail" && rest.size() <= 2) {
        const std::optional<int32_t> error =
            rest.size() == 2 ? quad::ParseLong(rest[1]) : kDefaultStackError;
        if (!error || *error < QUAD_FIRST_STACK_ERROR) return Usage();
        return Apply(path, ulPccNo,
                     [&](quad::ControllerState& s) { s.StackNo(*stack).error = *error; });
    }
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "-h" || args[0] == "--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!args.empty() && args[0] == "--version") return plat::PrintVersion("quadsim");
    // A command and a non-negative controller number are required, which makes the cast to
    // uint32_t below lossless.
    const std::optional<int32_t> pccNo = args.size() >= 2 ? quad::ParseLong(args[1]) : std::nullopt;
    if (!pccNo || *pccNo < 0) return Usage();
    // An empty path from StateDirectoryFromEnvironment stops the program with a usage exit before
    // any file is touched.
    const std::filesystem::path dir = quad::StateDirectoryFromEnvironment();
    if (dir.empty()) {
        std::fputs("quadsim: set QUADSIM_DIR to the folder of the controller states\n", stderr);
        return kExitUsage;
    }
    const auto ulPccNo = static_cast<uint32_t>(*pccNo);
    // rest is everything after the controller number, and the state file's path comes from the
    // folder and that number.
    return Run(args[0], ulPccNo, {args.begin() + 2, args.end()},
               quad::ControllerStatePath(dir, ulPccNo));
}
