/*
 * Turns a ControllerState into the line text of the state file and back, and reads, resets and
 * updates that file. Formatting writes the six single items in a fixed order, then for each stack
 * an optional error line followed by its non-zero cells. Parsing goes line by line through
 * StateParser, accepts the lines in any order, skips blank ones, and refuses the whole text at the
 * first bad line or when a single item is missing. Reset and Update write under
 * plat::FileReplaceLock and land the text through plat::ReplaceFile; Update holds the lock across
 * load, change and write, so updates made at the same time run one after another.
 */
#include "quadlib/controller_state.h"

#include <charconv>
#include <cstdlib>
#include <vector>

#include "platform/file_replace.h"

namespace quad {
namespace {

// Splits a line at runs of blanks.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    // Only the space character separates words; a tab stays inside a word. Example: "cell  1.2 5"
    // gives "cell", "1.2", "5".
    while (!line.empty()) {
        const size_t start = line.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        line.remove_prefix(start);
        const size_t end = line.find(' ');
        words.push_back(line.substr(0, end));
        // With no blank after the word, the rest of the line is that word, so the loop ends.
        line.remove_prefix(end == std::string_view::npos ? line.size() : end);
    }
    return words;
}

// The whole text as one decimal number of type T.
template <class T>
std::optional<T> ParseDecimal(std::string_view text) {
    T value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars must consume the whole text, so "12x" fails. A value beyond T gives
    // result_out_of_range: for int32_t, "4294967296" fails. A leading '+' is never taken, and for
    // an unsigned T neither is '-'.
    if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

std::optional<int> ParseInRange(std::string_view text, int nLow, int nHigh) {
    const std::optional<int32_t> value = ParseLong(text);
    // Example: ParseInRange("9", 1, 8) fails, and so does the stack in "cell 9.1".
    if (!value || *value < nLow || *value > nHigh) return std::nullopt;
    return static_cast<int>(*value);
}

template <size_t N>
bool ParseWords(const std::vector<std::string_view>& words, std::array<int32_t, N>& target) {
    // words[0] is the key, so a config or serial line must have exactly N + 1 = 9 words.
    if (words.size() != N + 1) return false;
    for (size_t i = 0; i < N; ++i) {
        const std::optional<int32_t> value = ParseLong(words[i + 1]);
        if (!value) return false;
        target[i] = *value;
    }
    return true;
}

template <size_t N>
std::string FormatWords(const char* pszName, const std::array<int32_t, N>& words) {
    std::string line = pszName;
    // Example: "serial" with 3001..3008 gives "serial 3001 3002 3003 3004 3005 3006 3007 3008\n".
    for (int32_t word : words) line += " " + std::to_string(word);
    return line + "\n";
}

// Parses a state line by line; Result() checks that every item that occurs once was there.
class StateParser {
public:
    bool Line(std::string_view line) {
        const std::vector<std::string_view> words = Words(line);
        // A line of blanks only is accepted and changes nothing.
        if (words.empty()) return true;
        const std::string_view key = words[0];
        if (key == "stack") return StackLine(words);
        if (key == "cell") return CellLine(words);
        const size_t slot = SingleSlot(key);
        // Marking the slot before its value is parsed is harmless, because a failed line refuses
        // the whole text; a second "inits" line fails here.
        if (slot == kSingles || seen_[slot]) return false;
        seen_[slot] = true;
        if (key == "config") return ParseWords(words, state_.config);
        if (key == "serial") return ParseWords(words, state_.serialNo);
        if (words.size() != 2) return false;
        const std::optional<uint32_t> count = ParseDecimal<uint32_t>(words[1]);
        if (!count) return false;
        // Only 0 and 1 are valid, so "passive 2" refuses the text.
        if (key == "passive") {
            state_.passive = *count == 1;
            return *count <= 1;
        }
        (key == "inits" ? state_.inits : key == "exits" ? state_.exits : state_.reads) = *count;
        return true;
    }

    std::optional<ControllerState> Result() const {
        // Every one of the six single items must have appeared; an empty text has none of them and
        // fails here.
        for (bool found : seen_) {
            if (!found) return std::nullopt;
        }
        return state_;
    }

private:
    static constexpr size_t kSingles = 6;
    static constexpr std::array<std::string_view, kSingles> kSingleKeys = {
        "config", "serial", "passive", "inits", "exits", "reads"};

    static size_t SingleSlot(std::string_view key) {
        size_t slot = 0;
        while (slot < kSingles && kSingleKeys[slot] != key) ++slot;
        return slot;
    }

    bool StackLine(const std::vector<std::string_view>& words) {
        if (words.size() != 4 || words[2] != "error") return false;
        const std::optional<int> stack = ParseInRange(words[1], 1, QUAD_STACKS);
        const std::optional<int32_t> error = ParseLong(words[3]);
        if (!stack || !error || *error < QUAD_FIRST_STACK_ERROR) return false;
        // A second error line for the same stack fails, since the first one left an error of at
        // least QUAD_FIRST_STACK_ERROR, never QUAD_OK.
        if (state_.StackNo(*stack).error != QUAD_OK) return false;
        state_.StackNo(*stack).error = *error;
        return true;
    }

    bool CellLine(const std::vector<std::string_view>& words) {
        if (words.size() != 4) return false;
        const auto address = ParseCellAddress(words[1]);
        const std::optional<int32_t> value = ParseLong(words[2]);
        const std::optional<int32_t> flags = ParseLong(words[3]);
        if (!address || !value || !flags) return false;
        // Cell lines may repeat; the later line wins. An explicit "cell 1.2 0 0" is accepted as
        // well.
        state_.CellNo(address->first, address->second) = Cell{*value, *flags};
        return true;
    }

    ControllerState state_;
    std::array<bool, kSingles> seen_{};
};

}  // namespace

ControllerState NewControllerState(uint32_t ulPccNo) {
    ControllerState state;
    state.config.fill(1);
    for (size_t i = 0; i < state.serialNo.size(); ++i) {
        // Example: controller 3 gets serial numbers 3001 to 3008.
        state.serialNo[i] = static_cast<int32_t>(ulPccNo * 1000 + i + 1);
    }
    return state;
}

std::filesystem::path StateDirectoryFromEnvironment() {
    const char* value = std::getenv(kDirVariable);
    // A variable set to an empty string gives an empty path as well, which callers treat the same
    // as an unset one.
    if (value == nullptr) return {};
    return std::filesystem::path(value);
}

std::filesystem::path ControllerStatePath(const std::filesystem::path& dir, uint32_t ulPccNo) {
    // Example: controller 12 in dir gives dir/controller12.state.
    return dir / ("controller" + std::to_string(ulPccNo) + ".state");
}

std::optional<int32_t> ParseLong(std::string_view text) { return ParseDecimal<int32_t>(text); }

std::optional<std::pair<int, int>> ParseCellAddress(std::string_view text) {
    const size_t dot = text.find('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::optional<int> stack = ParseInRange(text.substr(0, dot), 1, QUAD_STACKS);
    const std::optional<int> cell = ParseInRange(text.substr(dot + 1), 1, QUAD_CELLS);
    if (!stack || !cell) return std::nullopt;
    return std::pair{*stack, *cell};
}

std::string FormatControllerState(const ControllerState& state) {
    std::string text = FormatWords("config", state.config) + FormatWords("serial", state.serialNo);
    text += "passive " + std::to_string(state.passive ? 1 : 0) + "\n";
    text += "inits " + std::to_string(state.inits) + "\n";
    text += "exits " + std::to_string(state.exits) + "\n";
    text += "reads " + std::to_string(state.reads) + "\n";
    for (int nStack = 1; nStack <= QUAD_STACKS; ++nStack) {
        const Stack& stack = state.StackNo(nStack);
        // A stack that answers writes no stack line, which matches its QUAD_OK default on parsing.
        if (stack.error != QUAD_OK) {
            text +=
                "stack " + std::to_string(nStack) + " error " + std::to_string(stack.error) + "\n";
        }
        for (int nCell = 1; nCell <= QUAD_CELLS; ++nCell) {
            const Cell& cell = stack.cells[static_cast<size_t>(nCell - 1)];
            // A cell with value 0 and flags 0 is left out; parsing restores it from the Cell
            // defaults.
            if (cell.value == 0 && cell.flags == 0) continue;
            text += "cell " + std::to_string(nStack) + "." + std::to_string(nCell) + " " +
                    std::to_string(cell.value) + " " + std::to_string(cell.flags) + "\n";
        }
    }
    return text;
}

std::optional<ControllerState> ParseControllerState(std::string_view text) {
    StateParser parser;
    while (!text.empty()) {
        const size_t lineEnd = text.find('\n');
        if (!parser.Line(text.substr(0, lineEnd))) return std::nullopt;
        // A last line without '\n' is still parsed, because find returns npos and substr takes the
        // rest.
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);
    }
    return parser.Result();
}

std::optional<ControllerState> LoadControllerState(const std::filesystem::path& path) {
    const std::optional<std::string> text = plat::ReadWholeFile(path);
    // An empty file is refused here; parsing it would fail in any case for lack of single items.
    if (!text || text->empty()) return std::nullopt;
    return ParseControllerState(*text);
}

bool ResetControllerState(const std::filesystem::path& path, const ControllerState& state) {
    const plat::FileReplaceLock lock(path);
    // Nothing is loaded first, so this also replaces a missing or invalid file.
    return lock.Held() && plat::ReplaceFile(path, FormatControllerState(state));
}

bool UpdateControllerState(const std::filesystem::path& path,
                           const std::function<bool(ControllerState&)>& change) {
    const plat::FileReplaceLock lock(path);
    if (!lock.Held()) return false;
    // The load happens under the lock, so a change made by another writer cannot land between this
    // read and the write below.
    std::optional<ControllerState> state = LoadControllerState(path);
    if (!state) return false;
    // A refused change reports success and leaves the file untouched.
    if (!change(*state)) return true;
    return plat::ReplaceFile(path, FormatControllerState(*state));
}

}  // namespace quad
