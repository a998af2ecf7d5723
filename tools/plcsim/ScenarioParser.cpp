/*
 * Builds a Scenario of stations, objects and steps from scenario text, one line at a time.
 * LoadScenario feeds each file line to ScenarioParser::ParseLine, which splits it into words and
 * dispatches on the first word to Station, Object, Use or StepLine. The parser keeps a current
 * station address, set by station and use lines; objects and most steps attach to it, so a station
 * line must come before them. Each handler returns a reason on the first problem, and LoadScenario
 * prefixes it with the file name and line number and stops. A failing line adds no station, object
 * or step.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <type_traits>

#include "PlcFloat.h"
#include "Scenario.h"
#include "ScenarioWords.h"

namespace plcsim {
namespace {

using Reason = std::optional<std::string>;

// Highest address accepted for a station, its driver and the use line.
constexpr uint32_t kMaxAddress = 126;
constexpr uint32_t kMaxSap = 63;
// Upper bound in milliseconds for ackms= and wait, one hour.
constexpr uint32_t kMaxMs = 3600000;

// Accepts only non-empty names made of ASCII letters, digits, '_' and '-'. For example "bus-1"
// passes and "bus.1" fails.
bool ValidBusName(std::string_view svBus) {
    return !svBus.empty() && std::all_of(svBus.begin(), svBus.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
               ch == '_' || ch == '-';
    });
}

// Always returns at least one part, and empty parts are kept. "" gives one empty part, "a,,b"
// gives "a", "" and "b", and a trailing separator gives a trailing empty part. Callers rely on
// this, so "saps=" or "a," reaches their per-part checks and is rejected there.
std::vector<std::string> SplitAt(std::string_view svText, char chSeparator) {
    std::vector<std::string> parts;
    size_t stStart = 0;
    for (size_t stEnd; (stEnd = svText.find(chSeparator, stStart)) != std::string_view::npos;
         stStart = stEnd + 1) {
        parts.emplace_back(svText.substr(stStart, stEnd - stStart));
    }
    parts.emplace_back(svText.substr(stStart));
    return parts;
}

// "key=value" words after the fixed ones.
std::optional<std::pair<std::string, std::string>> Setting(const std::string& word) {
    // Splits at the first '=', so a value may itself contain '='. An empty key is refused, but an
    // empty value passes through to the caller's own check.
    const size_t stEqual = word.find('=');
    if (stEqual == std::string::npos || stEqual == 0) return std::nullopt;
    return std::make_pair(word.substr(0, stEqual), word.substr(stEqual + 1));
}

// ParseUnsigned already refuses anything above ulMax, so only the lower bound is tested here. The
// result is cast to the field's own type, deduced through the auto parameter. For example
// "ackms=0" yields "ackms must be 1 to 3600000".
Reason SetNumber(const std::string& value, uint32_t ulMin, uint32_t ulMax, const std::string& key,
                 auto& field) {
    const std::optional<uint32_t> number = ParseUnsigned(value, ulMax);
    if (!number || *number < ulMin) {
        return key + " must be " + std::to_string(ulMin) + " to " + std::to_string(ulMax);
    }
    field = static_cast<std::remove_reference_t<decltype(field)>>(*number);
    return std::nullopt;
}

// Applies one key=value word to the station being built. A repeated key overwrites the earlier
// value, and an unknown key is an error.
Reason StationSetting(StationConfig& config, const std::string& word) {
    const auto setting = Setting(word);
    if (!setting) return "expected key=value, not \"" + word + "\"";
    const auto& [key, value] = *setting;
    if (key == "driver") return SetNumber(value, 0, kMaxAddress, key, config.driver);
    if (key == "sap") return SetNumber(value, 0, kMaxSap, key, config.sap);
    if (key == "ackms") return SetNumber(value, 1, kMaxMs, key, config.ulAckMs);
    if (key == "repeats") return SetNumber(value, 0, 255, key, config.cMaxRepeats);
    if (key == "arm") return SetNumber(value, 1, 64, key, config.cArmed);
    if (key == "send") {
        if (value != "sda" && value != "sdn") return std::string("send must be sda or sdn");
        // sdn sets broadcast and sda clears it, so the last send= wins.
        config.bBroadcast = value == "sdn";
        return std::nullopt;
    }
    if (key == "files") {
        if (value.empty()) return std::string("files needs a folder");
        config.files = value;
        return std::nullopt;
    }
    if (key == "filesap") return SetNumber(value, 0, kMaxSap, key, config.fileSap);
    if (key == "saps") {
        // Cleared first, so a later saps= replaces the whole list instead of appending to it.
        config.saps.clear();
        for (const std::string& part : SplitAt(value, ',')) {
            uint8_t ucSap = 0;
            // Each comma part must be a SAP number, so an empty part fails. Duplicate SAPs are
            // kept as given.
            if (Reason reason = SetNumber(part, 0, kMaxSap, "a SAP", ucSap)) return reason;
            config.saps.push_back(ucSap);
        }
        return std::nullopt;
    }
    return "unknown setting \"" + key + "\"";
}

// The value word of an object's form: a number for float objects, a 32-bit integer otherwise.
std::optional<uint32_t> ObjectValue(bool bFloat, const std::string& word) {
    if (!bFloat) return ParseInt32(word);
    const std::optional<double> value = ParseReal(word);
    // Float magnitudes above kPlcFloatMax are refused before WireValue turns the number into its
    // 32-bit wire form.
    if (!value || std::abs(*value) > kPlcFloatMax) return std::nullopt;
    return WireValue(true, *value);
}

// Takes a YYYY-MM-DD word and an hh:mm:ss word; each part is range-checked and a month or day of 0
// is refused. The year is stored modulo 100, for example 1234 becomes 34.
std::optional<PlcTime> ParseTime(const std::string& date, const std::string& clock) {
    const std::vector<std::string> ymd = SplitAt(date, '-');
    const std::vector<std::string> hms = SplitAt(clock, ':');
    if (ymd.size() != 3 || hms.size() != 3) return std::nullopt;
    const auto year = ParseUnsigned(ymd[0], 9999);
    const auto month = ParseUnsigned(ymd[1], 12);
    const auto day = ParseUnsigned(ymd[2], 31);
    const auto hour = ParseUnsigned(hms[0], 23);
    const auto minute = ParseUnsigned(hms[1], 59);
    const auto second = ParseUnsigned(hms[2], 59);
    if (!year || !month || !day || !hour || !minute || !second || *month == 0 || *day == 0) {
        return std::nullopt;
    }
    return PlcTime{static_cast<uint8_t>(*year % 100), static_cast<uint8_t>(*month),
                   static_cast<uint8_t>(*day),        static_cast<uint8_t>(*hour),
                   static_cast<uint8_t>(*minute),     static_cast<uint8_t>(*second)};
}

// The transparent std::less<> comparator lets find look up the first word without building a new
// key. A step word not listed here is reported as an unknown step.
const std::map<std::string, StepKind, std::less<>> kStepNames = {
    {"value", StepKind::kValue},   {"status", StepKind::kStatus}, {"event", StepKind::kEvent},
    {"limit", StepKind::kLimit},   {"string", StepKind::kString}, {"time", StepKind::kTime},
    {"alive", StepKind::kAlive},   {"send", StepKind::kSend},     {"wait", StepKind::kWait},
    {"rate", StepKind::kRate},     {"cut", StepKind::kCut},       {"join", StepKind::kJoin},
    {"silent", StepKind::kSilent}, {"answer", StepKind::kAnswer}, {"counters", StepKind::kCounters},
    {"end", StepKind::kEnd},       {"files", StepKind::kFiles},
};

// files refuse | files accept | files error 1..4 | files fail-chunk K
std::optional<std::string> FilesStep(const std::vector<std::string>& words, Step& step) {
    // refuse and accept take no number. error stores its stage 1..4, and fail-chunk stores its
    // chunk number of at least 1, both in step.value. step.files is set before the number is
    // checked, but a failing step is discarded by StepLine.
    const std::string usage = "usage: files refuse|accept|error 1..4|fail-chunk CHUNK";
    if (words.size() == 2 && (words[1] == "refuse" || words[1] == "accept")) {
        step.files = words[1] == "refuse" ? FilesRule::kRefuse : FilesRule::kAccept;
        return std::nullopt;
    }
    if (words.size() != 3) return usage;
    if (words[1] == "error") {
        step.files = FilesRule::kError;
        return SetNumber(words[2], 1, 4, "the stage", step.value);
    }
    if (words[1] == "fail-chunk") {
        step.files = FilesRule::kFailChunk;
        return SetNumber(words[2], 1, UINT32_MAX, "the chunk", step.value);
    }
    return usage;
}

}  // namespace

std::optional<std::string> ScenarioParser::ParseLine(std::string_view svLine) {
    // Counted for every line, blank and comment lines included, so step.line matches the file's
    // line numbers.
    ++line_;
    const std::optional<std::vector<std::string>> words = SplitWords(svLine);
    if (!words) return std::string("unclosed quote");
    // A blank or comment-only line is accepted and adds nothing.
    if (words->empty()) return std::nullopt;
    const std::string& name = words->front();
    // The three declaration words are checked before the step names, so they can never be read as
    // steps.
    if (name == "station") return Station(*words);
    if (name == "object") return Object(*words);
    if (name == "use") return Use(*words);
    return StepLine(*words);
}

// Finds the station whose address equals current_. It returns null before any station line, or
// after a use line that named an address with no station.
const StationConfig* ScenarioParser::Current() const {
    for (const StationConfig& config : scenario_.stations) {
        if (current_ && config.address == *current_) return &config;
    }
    return nullptr;
}

// Checks run in order: the address and its uniqueness, then the buses, then each key=value
// setting, then the checks that span several settings. Only a fully valid station is stored and
// becomes the current one.
std::optional<std::string> ScenarioParser::Station(const Words& words) {
    if (words.size() < 3) return std::string("usage: station ADDRESS BUS[,BUS] [key=value ...]");
    StationConfig config;
    if (Reason reason = SetNumber(words[1], 0, kMaxAddress, "the address", config.address)) {
        return reason;
    }
    for (const StationConfig& other : scenario_.stations) {
        if (other.address == config.address) return "station " + words[1] + " is defined twice";
    }
    // "a,b,c" fails the size check, "a,a" fails the difference check, and "a," fails the name
    // check on its empty part.
    config.buses = SplitAt(words[2], ',');
    if (config.buses.size() > 2) return std::string("a station is on one or two buses");
    for (const std::string& bus : config.buses) {
        if (!ValidBusName(bus)) return "bad bus name \"" + bus + "\"";
    }
    if (config.buses.size() == 2 && config.buses[0] == config.buses[1]) {
        return std::string("the two buses must differ");
    }
    for (size_t i = 3; i < words.size(); ++i) {
        if (Reason reason = StationSetting(config, words[i])) return reason;
    }
    // Compared after all settings are applied, so driver= can appear anywhere on the line.
    if (config.driver == config.address) return std::string("the driver has the station's address");
    // The filesap/saps clash matters only when files= is set.
    if (config.files &&
        std::find(config.saps.begin(), config.saps.end(), config.fileSap) != config.saps.end()) {
        return std::string("filesap must not be one of saps");
    }
    current_ = config.address;
    scenario_.stations.push_back(std::move(config));
    return std::nullopt;
}

// Declares an object of the current station. Object numbers are unique across the whole scenario,
// not per station, because the objects map is keyed by number alone.
std::optional<std::string> ScenarioParser::Object(const Words& words) {
    if (words.size() < 4) {
        return std::string("usage: object NUMBER float|int VALUE [status=S] [word=W]");
    }
    if (!Current()) return std::string("object before any station");
    PlcObject object;
    object.station = *current_;
    if (Reason reason = SetNumber(words[1], 0, 65535, "the object number", object.number)) {
        return reason;
    }
    if (scenario_.objects.contains(object.number)) {
        return "object " + words[1] + " is defined twice";
    }
    if (words[2] != "float" && words[2] != "int") return std::string("the form is float or int");
    object.bFloat = words[2] == "float";
    // The value is read as a float or as an int according to the form word.
    const std::optional<uint32_t> value = ObjectValue(object.bFloat, words[3]);
    if (!value) return "bad " + words[2] + " value \"" + words[3] + "\"";
    object.value = *value;
    // Optional status= and word= settings; a repeated one overwrites the earlier value.
    for (size_t i = 4; i < words.size(); ++i) {
        const auto setting = Setting(words[i]);
        if (!setting) return "expected key=value, not \"" + words[i] + "\"";
        const auto& [key, text] = *setting;
        Reason reason;
        if (key == "status") {
            reason = SetNumber(text, 0, 65535, key, object.status);
        } else if (key == "word") {
            reason = SetNumber(text, 0, 65535, key, object.word);
        } else {
            reason = "unknown setting \"" + key + "\"";
        }
        if (reason) return reason;
    }
    scenario_.objects.emplace(object.number, object);
    return std::nullopt;
}

// Makes an existing station current again, so later objects and steps attach to it.
std::optional<std::string> ScenarioParser::Use(const Words& words) {
    uint8_t ucAddress = 0;
    if (words.size() != 2) return std::string("usage: use ADDRESS");
    if (Reason reason = SetNumber(words[1], 0, kMaxAddress, "the address", ucAddress))
        return reason;
    // Set before the lookup, so after a failed use no station is current.
    current_ = ucAddress;
    if (!Current()) return "no station " + words[1];
    return std::nullopt;
}

// Maps the first word to a StepKind and fills the step. Object steps take their station from the
// object, counters and end need no station, and every other step binds to the current station.
// step.line keeps the source line.
std::optional<std::string> ScenarioParser::StepLine(const Words& words) {
    const auto kind = kStepNames.find(words.front());
    if (kind == kStepNames.end()) return "unknown step \"" + words.front() + "\"";
    Step step;
    step.kind = kind->second;
    step.line = line_;
    Reason reason;
    switch (step.kind) {
        case StepKind::kValue:
        case StepKind::kStatus:
        case StepKind::kEvent:
        case StepKind::kLimit:
        case StepKind::kString:
            reason = ObjectStep(words, step);
            break;
        case StepKind::kCounters:
        case StepKind::kEnd:
            if (words.size() != 1) reason = words.front() + " takes nothing";
            break;
        default:
            if (!Current()) return words.front() + " before any station";
            step.station = *current_;
            reason = StationStep(words, step);
            break;
    }
    if (reason) return reason;
    scenario_.steps.push_back(std::move(step));
    return std::nullopt;
}

// value OBJ VALUE [word=W] | status OBJ STATUS [VALUE] [word=W] | event OBJ STATUS |
// limit OBJ N VALUE [word=W] | string OBJ "text"
std::optional<std::string> ScenarioParser::ObjectStep(const Words& words, Step& step) {
    // Allowed argument counts per object step, counted after an optional word= is removed.
    static const std::map<StepKind, std::pair<size_t, size_t>> kArgs = {
        {StepKind::kValue, {2, 2}},
        {StepKind::kStatus, {2, 3}},
        {StepKind::kEvent, {2, 2}},
        {StepKind::kLimit, {3, 3}},
        {StepKind::kString, {2, 2}}};
    Words args(words.begin() + 1, words.end());
    const bool bWordAllowed = step.kind == StepKind::kValue || step.kind == StepKind::kStatus ||
                              step.kind == StepKind::kLimit;
    // word= is recognised only as the last argument. For example "value 7 1.5 word=3" leaves args
    // as "7" and "1.5" with step.word 3.
    if (bWordAllowed && !args.empty() && args.back().starts_with("word=")) {
        if (Reason reason = SetNumber(args.back().substr(5), 0, 65535, "word", step.word)) {
            return reason;
        }
        args.pop_back();
    }
    const auto [cMin, cMax] = kArgs.at(step.kind);
    if (args.size() < cMin || args.size() > cMax) {
        return words.front() + " takes " + std::to_string(cMin) +
               (cMin == cMax ? "" : " or " + std::to_string(cMax)) + " arguments";
    }
    // A badly formed object number is reported the same way as an unknown one.
    const std::optional<uint32_t> number = ParseUnsigned(args[0], 65535);
    const auto object =
        number ? scenario_.objects.find(static_cast<uint16_t>(*number)) : scenario_.objects.end();
    if (object == scenario_.objects.end()) return "no object \"" + args[0] + "\"";
    step.object = object->first;
    // The object's own station is used, which may differ from the current station.
    step.station = object->second.station;
    const bool bFloat = object->second.bFloat;
    // Parses a value word in the object's form and marks the step as carrying a value.
    auto value = [&](const std::string& word) -> Reason {
        const std::optional<uint32_t> wire = ObjectValue(bFloat, word);
        if (!wire)
            return "bad " + std::string(bFloat ? "float" : "int") + " value \"" + word + "\"";
        step.value = *wire;
        step.bHasValue = true;
        return std::nullopt;
    };
    switch (step.kind) {
        case StepKind::kValue:
            return value(args[1]);
        case StepKind::kStatus:
        case StepKind::kEvent:
            if (Reason reason = SetNumber(args[1], 0, 65535, "the status", step.status)) {
                return reason;
            }
            // Only status can have three arguments, so event never carries a value.
            return args.size() == 3 ? value(args[2]) : std::nullopt;
        case StepKind::kLimit:
            // Limits are numbered from 1, and the runner stores them at index limit - 1.
            if (Reason reason = SetNumber(args[1], 1, kMaxLimits, "the limit number", step.limit)) {
                return reason;
            }
            return value(args[2]);
        // Only string reaches here; its length is counted in bytes of the unquoted text.
        default:
            if (args[1].size() > kMaxStringText) {
                return "the text is longer than " + std::to_string(kMaxStringText) + " bytes";
            }
            step.text = args[1];
            return std::nullopt;
    }
}

std::optional<std::string> ScenarioParser::StationStep(const Words& words, Step& step) {
    // StepLine checked that a station is current before calling this, so the pointer is not null.
    const StationConfig& station = *Current();
    const size_t cArgs = words.size() - 1;
    switch (step.kind) {
        case StepKind::kTime:
            if (cArgs == 0) return std::nullopt;
            // time without arguments leaves step.time empty, and the runner then sends the UTC
            // clock at the moment the step runs.
            if (cArgs == 2 && (step.time = ParseTime(words[1], words[2]))) return std::nullopt;
            return std::string("usage: time [YYYY-MM-DD hh:mm:ss]");
        case StepKind::kAlive:
            if (cArgs == 0) return std::nullopt;
            if (cArgs > 1) return std::string("usage: alive [FLAG]");
            // alive without a flag keeps step.flag at its default.
            return SetNumber(words[1], 0, 255, "the flag", step.flag);
        case StepKind::kSend: {
            // All following words are read as hex pairs and joined. For example "0a1B 2c" gives
            // the bytes 0x0a, 0x1b and 0x2c.
            const auto bytes = ParseHexBytes(Words(words.begin() + 1, words.end()));
            if (!bytes) return std::string("send takes pairs of hexadecimal digits");
            if (bytes->size() < TG_HEADER_SIZE || bytes->size() > FDL_MAX_TELEGRAM) {
                return "a telegram has " + std::to_string(TG_HEADER_SIZE) + " to " +
                       std::to_string(FDL_MAX_TELEGRAM) + " bytes";
            }
            step.bytes = *bytes;
            return std::nullopt;
        }
        case StepKind::kWait:
            if (cArgs != 1) return std::string("usage: wait MS");
            return SetNumber(words[1], 0, kMaxMs, "the time", step.ms);
        case StepKind::kRate: {
            // For example "rate 50/s 1000" gives perSecond 50 and count 1000; "/s" is cut off
            // before the number is parsed.
            if (cArgs < 2 || cArgs > 3 || !words[1].ends_with("/s")) {
                return std::string("usage: rate N/s COUNT [OBJ]");
            }
            if (Reason reason = SetNumber(words[1].substr(0, words[1].size() - 2), 1, 100000,
                                          "the rate", step.perSecond)) {
                return reason;
            }
            if (Reason reason = SetNumber(words[2], 1, 1000000, "the count", step.count)) {
                return reason;
            }
            // With no OBJ argument, the first object of this station in the map's iteration order
            // is used. With OBJ, the named object must belong to this station.
            for (const auto& [number, object] : scenario_.objects) {
                // An unparsable OBJ gives an empty optional, which compares unequal to every
                // number.
                const bool bNamed = cArgs == 3 && ParseUnsigned(words[3], 65535) == number;
                if (object.station == station.address && (bNamed || cArgs == 2)) {
                    step.object = number;
                    return std::nullopt;
                }
            }
            return cArgs == 3 ? "no object \"" + words[3] + "\" of this station"
                              : std::string("the station has no object");
        }
        case StepKind::kFiles:
            // The files step needs the station to have a files= folder.
            if (!station.files) {
                return "station " + std::to_string(station.address) + " has no files= folder";
            }
            return FilesStep(words, step);
        case StepKind::kCut:
        case StepKind::kJoin:
            if (cArgs != 1) return words.front() + " takes a bus";
            // Only buses the station was declared on can be cut or joined.
            if (std::find(station.buses.begin(), station.buses.end(), words[1]) ==
                station.buses.end()) {
                return "station " + std::to_string(station.address) + " is not on bus " + words[1];
            }
            step.text = words[1];
            return std::nullopt;
        default:
            // silent and answer reach here and take no arguments.
            if (cArgs != 0) return words.front() + " takes nothing";
            return std::nullopt;
    }
}

// Reads the file line by line and stops at the first error. ulLine counts lines in the same way as
// the parser's own counter. A file with no station line is refused even if every line parsed.
std::variant<Scenario, std::string> LoadScenario(const std::filesystem::path& file) {
    std::ifstream input(file);
    if (!input) return file.string() + ": cannot be read";
    ScenarioParser parser;
    std::string line;
    for (uint32_t ulLine = 1; std::getline(input, line); ++ulLine) {
        if (std::optional<std::string> reason = parser.ParseLine(line)) {
            return file.string() + ":" + std::to_string(ulLine) + ": " + *reason;
        }
    }
    Scenario scenario = parser.Take();
    if (scenario.stations.empty()) return file.string() + ": no station is defined";
    return scenario;
}

}  // namespace plcsim
