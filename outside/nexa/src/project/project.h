// A TESSERA project as its DO file describes it: stations, objects and data sections.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "nexa/nexa.h"

namespace nexa {

enum class ValueFormat : uint8_t { kFloat, kLong, kStatus, kWord, kText };

struct StationDef {
    uint16_t number = 0;
    std::string descr;
};

struct ObjectDef {
    uint16_t number = 0;
    std::string pointId;
    uint8_t type = 0;
    ValueFormat format = ValueFormat::kFloat;
    std::optional<uint16_t> station;
    std::string techId;
    std::string descr;
    std::string poValAdr;
    std::vector<uint32_t> attributes;
    bool isRef = false;
    FVAL initialValue{};
    std::string initialText;
    uint32_t initialStatus = 0;
};

struct SectionDef {
    std::string name;
    std::vector<std::string> members;  // point ids
};

struct Project {
    std::filesystem::path file;
    std::map<uint16_t, StationDef> stations;
    std::vector<ObjectDef> objects;    // ascending object numbers
    std::vector<SectionDef> sections;  // in file order
};

constexpr uint8_t kMaxObjectType = 31;
constexpr uint16_t kMaxStationNumber = 126;
constexpr size_t kMaxPointIdLength = 64;
constexpr size_t kMaxString = 1024;  // text value of an object

// The value record an object of the format starts with or gets from a typed number.
FVAL RecordForNumber(ValueFormat format, double value);

}  // namespace nexa
