// A scenario: the stations, their objects and the steps to play, in file order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "PlcObject.h"
#include "Telegram.h"

namespace plcsim {

struct StationConfig {
    uint8_t address = 0;
    std::vector<std::string> buses;  // one or two
    uint8_t driver = 1;              // the driver's bus address
    std::vector<uint8_t> saps{3};    // SAPs activated for the driver's telegrams
    uint8_t sap = 3;                 // SAP the station's telegrams go to
    bool bBroadcast = false;         // values go to all stations and wait for acknowledgements
    uint32_t ulAckMs = 500;          // wait for an acknowledgement, and before a repeat
    uint32_t cMaxRepeats = 3;
    uint32_t cArmed = 8;  // receive resources kept armed per SAP
    // Where received files go; without it the station takes no file transfers.
    std::optional<std::filesystem::path> files;
    uint8_t fileSap = 24;  // the SAP granted for a file transfer's header, data and close
};

enum class StepKind {
    kValue,
    kStatus,
    kEvent,
    kLimit,
    kString,
    kTime,
    kAlive,
    kSend,
    kWait,
    kRate,
    kCut,
    kJoin,
    kSilent,
    kAnswer,
    kCounters,
    kEnd,
    kFiles,
};

// What a "files" step changes at its station.
enum class FilesRule { kRefuse, kAccept, kError, kFailChunk };

// One step; only the fields its kind names are set.
struct Step {
    StepKind kind = StepKind::kEnd;
    uint32_t line = 0;
    uint8_t station = 0;  // the object's station, else the current station
    uint16_t object = 0;
    uint32_t value = 0;  // wire form
    bool bHasValue = false;
    uint16_t status = 0;
    uint16_t word = 0;
    uint16_t limit = 0;
    std::string text;            // string text, bus name
    std::vector<uint8_t> bytes;  // raw telegram
    std::optional<PlcTime> time;
    uint8_t flag = 2;
    uint32_t ms = 0;
    uint32_t perSecond = 0;
    uint32_t count = 0;
    FilesRule files = FilesRule::kAccept;  // with the stage or chunk in value
};

struct Scenario {
    std::vector<StationConfig> stations;
    std::map<uint16_t, PlcObject> objects;
    std::vector<Step> steps;
};

// Reads a scenario line by line; definitions and steps may follow each other in any order, but
// a name must be defined before a line uses it.
class ScenarioParser {
public:
    // Takes one line (without its end); the reason when it is not understood.
    std::optional<std::string> ParseLine(std::string_view svLine);
    Scenario Take() { return std::move(scenario_); }

private:
    using Words = std::vector<std::string>;
    std::optional<std::string> Station(const Words& words);
    std::optional<std::string> Object(const Words& words);
    std::optional<std::string> Use(const Words& words);
    std::optional<std::string> StepLine(const Words& words);
    std::optional<std::string> ObjectStep(const Words& words, Step& step);
    std::optional<std::string> StationStep(const Words& words, Step& step);
    const StationConfig* Current() const;

    Scenario scenario_;
    std::optional<uint8_t> current_;
    uint32_t line_ = 0;
};

// The scenario of a file, or "<file>:<line>: <reason>".
std::variant<Scenario, std::string> LoadScenario(const std::filesystem::path& file);

}  // namespace plcsim
