// The objects of the served project with their live state. Object numbers index a table, so a
// lookup never searches.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "nexa/nexa.h"
#include "project/project.h"
#include "wire/protocol.h"

namespace nexa {

struct LimitState {
    FVAL value{};
    uint16_t delay1 = 0;
    uint16_t delay2 = 0;
    bool dynamic = false;
};

struct ObjectState {
    const ObjectDef* def = nullptr;
    FVAL value{};
    uint32_t status = 0;
    uint32_t word = 0;
    uint32_t julDay = 0;
    uint32_t timeOfDay = 0;
    std::string text;
    std::map<uint16_t, LimitState> limits;
    uint16_t receipt = 0;
    bool hasInitial = false;
    DOINITUPD initial{};
    uint64_t updates = 0;
};

class ObjectStore {
public:
    // Every object starts with its initial value and status, stamped with the given time.
    ObjectStore(Project project, uint32_t julDay, uint32_t timeOfDay);
    ObjectStore(const ObjectStore&) = delete;
    ObjectStore& operator=(const ObjectStore&) = delete;

    ObjectState* Find(uint32_t number);
    const ObjectState* Find(uint32_t number) const;
    // 0 when no object has the point id.
    uint16_t NumberOf(std::string_view pointId) const;
    const StationDef* Station(uint16_t number) const;
    const Project& GetProject() const { return *project_; }
    // Presence of every object number (kPresenceBytes), so a client can refuse unknown objects
    // itself.
    const std::vector<uint8_t>& Presence() const { return presence_; }
    // Object numbers in ascending order.
    const std::vector<uint16_t>& Numbers() const { return numbers_; }

private:
    std::unique_ptr<Project> project_;
    std::vector<ObjectState> states_;
    std::vector<int32_t> index_;  // object number -> position in states_, -1 when none
    std::unordered_map<std::string, uint16_t> byPointId_;
    std::vector<uint8_t> presence_;
    std::vector<uint16_t> numbers_;
};

bool IsPresent(const std::vector<uint8_t>& presence, uint32_t number);

}  // namespace nexa
