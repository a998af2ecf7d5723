/*
 * Reads and writes the UPS state text: ParseWord checks each number, FormatUpsState and
 * ParseUpsState convert between UpsState and the key=value lines, and LoadUpsState parses a whole
 * file. ResetUpsState and UpdateUpsState take a plat::FileReplaceLock on the path and hand
 * complete text to plat::ReplaceFile, so the file itself is the only state shared between callers.
 * UpdateUpsState keeps load, change and write inside one lock, which is what stops two concurrent
 * changers from overwriting each other.
 */
#include "wardex/ups_state.h"

#include <array>
#include <charconv>
#include <cstdlib>

#include "platform/file_replace.h"
#include "wardex/wardex.h"

namespace wardex {
namespace {

// This order fixes both the line order FormatUpsState writes and the slot of seen that
// ParseUpsState marks, so it must match the order in Numbers.
constexpr std::array<std::string_view, 5> kTimeKeys = {"shutdown_time", "powerfail_time",
                                                       "stored_shutdown_time",
                                                       "stored_powerfail_time", "shutdown_status"};

// The numbers in the order of kTimeKeys; State is UpsState or const UpsState.
template <class State>
auto Numbers(State& state) {
    return std::array{&state.shutdownTime, &state.powerFailTime, &state.storedShutdownTime,
                      &state.storedPowerFailTime, &state.shutdownStatus};
}

}  // namespace

std::optional<uint16_t> ParseWord(std::string_view text) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars takes no sign and ptr != end rejects trailing text: "-1" parses nothing and "4x"
    // stops at 'x'. A value past unsigned range sets ec, while 65536 parses but fails the bound.
    if (text.empty() || ec != std::errc() || ptr != end || value > 0xFFFF) return std::nullopt;
    return static_cast<uint16_t>(value);
}

std::filesystem::path StatePathFromEnvironment() {
    const char* value = std::getenv(kStateVariable);
    if (value == nullptr) return {};
    return std::filesystem::path(value);
}

std::string FormatUpsState(const UpsState& state) {
    std::string text = "product=" + state.product + "\n";
    const auto numbers = Numbers(state);
    for (size_t i = 0; i < kTimeKeys.size(); ++i) {
        text += std::string(kTimeKeys[i]) + "=" + std::to_string(*numbers[i]) + "\n";
    }
    return text;
}

std::optional<UpsState> ParseUpsState(std::string_view text) {
    UpsState state;
    // These point into the local state, so each parsed number lands in its field through
    // numbers[i].
    const auto numbers = Numbers(state);
    std::array<bool, kTimeKeys.size() + 1> seen{};  // the times, then the product
    while (!text.empty()) {
        const size_t lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        // A last piece without a newline still counts as a line; adding 1 to npos would wrap to 0
        // and leave text unchanged forever.
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
        if (line.empty()) continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        if (key == "product") {
            // A product of 51 bytes still leaves room for Initialise's terminator in a 52-byte
            // buffer, and 52 bytes is refused. The value is everything after the first '=', so it
            // may itself contain '='.
            if (seen.back() || value.size() >= kProductTextSize) return std::nullopt;
            state.product = value;
            seen.back() = true;
            continue;
        }
        size_t i = 0;
        while (i < kTimeKeys.size() && kTimeKeys[i] != key) ++i;
        if (i == kTimeKeys.size() || seen[i]) return std::nullopt;
        const std::optional<uint16_t> number = ParseWord(value);
        if (!number) return std::nullopt;
        *numbers[i] = *number;
        seen[i] = true;
    }
    // Every key and the product must have appeared; repeats were already refused above, so each
    // appears exactly once.
    for (bool found : seen) {
        if (!found) return std::nullopt;
    }
    return state;
}

std::optional<UpsState> LoadUpsState(const std::filesystem::path& path) {
    const std::optional<std::string> text = plat::ReadWholeFile(path);
    if (!text || text->empty()) return std::nullopt;
    return ParseUpsState(*text);
}

bool ResetUpsState(const std::filesystem::path& path, const UpsState& state) {
    // A newline would split the product into a line ParseUpsState rejects, so such a state is
    // refused before anything is written.
    if (state.product.size() >= kProductTextSize || state.product.find('\n') != std::string::npos) {
        return false;
    }
    const plat::FileReplaceLock lock(path);
    // The old file is never read here, so a reset also works when it is missing or invalid.
    return lock.Held() && plat::ReplaceFile(path, FormatUpsState(state));
}

bool UpdateUpsState(const std::filesystem::path& path,
                    const std::function<void(UpsState&)>& change) {
    const plat::FileReplaceLock lock(path);
    if (!lock.Held()) return false;
    // Loading only after the lock is held means the change applies to the latest written state;
    // when loading fails nothing is written.
    std::optional<UpsState> state = LoadUpsState(path);
    if (!state) return false;
    change(*state);
    return plat::ReplaceFile(path, FormatUpsState(*state));
}

}  // namespace wardex
