/*
 * Builds one live ObjectState per project object, starting from its initial value, status and text
 * and stamped with the given day and time. Each state points at its definition inside the project,
 * which is held on the heap and never copied. index_ is a 65536-slot table from object number to
 * position in states_, byPointId_ maps point ids to numbers, and presence_ keeps one bit per
 * number.
 */
#include "server/object_store.h"

namespace nexa {

ObjectStore::ObjectStore(Project project, uint32_t julDay, uint32_t timeOfDay)
    : project_(std::make_unique<Project>(std::move(project))),
      index_(65536, -1),
      presence_(kPresenceBytes, 0) {
    states_.reserve(project_->objects.size());
    for (const ObjectDef& def : project_->objects) {
        ObjectState state;
        state.def = &def;
        state.value = def.initialValue;
        state.status = def.initialStatus;
        state.text = def.initialText;
        state.julDay = julDay;
        state.timeOfDay = timeOfDay;
        index_[def.number] = static_cast<int32_t>(states_.size());
        states_.push_back(std::move(state));
        byPointId_.emplace(def.pointId, def.number);
        // Object 19 sets bit 3 of byte 2.
        presence_[def.number / 8] |= static_cast<uint8_t>(1u << (def.number % 8));
        numbers_.push_back(def.number);
    }
}

ObjectState* ObjectStore::Find(uint32_t number) {
    // Number 0 and numbers above 65535 never name an object.
    if (number == 0 || number > 65535 || index_[number] < 0) return nullptr;
    return &states_[static_cast<size_t>(index_[number])];
}

const ObjectState* ObjectStore::Find(uint32_t number) const {
    return const_cast<ObjectStore*>(this)->Find(number);
}

uint16_t ObjectStore::NumberOf(std::string_view pointId) const {
    auto it = byPointId_.find(std::string(pointId));
    return it == byPointId_.end() ? 0 : it->second;
}

const StationDef* ObjectStore::Station(uint16_t number) const {
    auto it = project_->stations.find(number);
    return it == project_->stations.end() ? nullptr : &it->second;
}

bool IsPresent(const std::vector<uint8_t>& presence, uint32_t number) {
    if (number == 0 || number > 65535 || presence.size() != kPresenceBytes) return false;
    return (presence[number / 8] >> (number % 8)) & 1;
}

}  // namespace nexa
