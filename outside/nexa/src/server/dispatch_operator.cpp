// Listings for the operator command.
#include <algorithm>

#include "server/dispatcher.h"

namespace nexa {
namespace {
constexpr uint16_t kObjectPage = 256;
}

// Request: first object number, most entries. Reply: count, then per object its number, point
// id, type, format, station (0xFFFF none), value record, status, time, text and update count.
int32_t Dispatcher::ListObjects(ByteReader& in, ByteWriter& out) {
    uint16_t from = in.U16();
    uint16_t most = in.U16();
    if (!in.Ok()) return kMalformed;
    most = std::min(most, kObjectPage);
    const auto& numbers = state_.Objects().Numbers();
    auto it = std::lower_bound(numbers.begin(), numbers.end(), from);
    uint16_t count = static_cast<uint16_t>(std::min<size_t>(most, numbers.end() - it));
    out.U16(count);
    for (uint16_t i = 0; i < count; ++i, ++it) {
        const ObjectState& object = *state_.Objects().Find(*it);
        const ObjectDef& def = *object.def;
        out.U16(def.number);
        out.Text(def.pointId);
        out.U8(def.type);
        out.U8(static_cast<uint8_t>(def.format));
        out.U16(def.station ? *def.station : 0xFFFF);
        PutRecord(out, object.value);
        out.U32(object.status);
        out.U32(object.julDay);
        out.U32(object.timeOfDay);
        out.Text(object.text);
        out.U32(static_cast<uint32_t>(object.updates));
    }
    return 0;
}

int32_t Dispatcher::ListDrivers(ByteWriter& out) {
    out.U16(static_cast<uint16_t>(state_.Drivers().size()));
    for (const auto& [name, driver] : state_.Drivers()) {
        out.Text(name);
        out.U32(driver.pid);
        out.U16(static_cast<uint16_t>(driver.stations.size()));
        for (uint16_t station : driver.stations) out.U16(station);
        out.U32(static_cast<uint32_t>(driver.queue.size()));
        out.U32(static_cast<uint32_t>(driver.written));
        out.U32(static_cast<uint32_t>(driver.overflows));
        out.U16(driver.overallState);
        out.Text(driver.ftrans.name);
        out.U32(driver.ftrans.length);
        out.I32(driver.ftrans.result);
        out.U32(driver.ftrans.count);
    }
    return 0;
}

// Every defined station and every station with a state: number, description, state, owner.
int32_t Dispatcher::ListStations(ByteWriter& out) {
    const auto& states = state_.StationStates();
    std::vector<uint16_t> numbers;
    for (uint16_t s = 0; s < kAllStations; ++s) {
        if (states[s] != 0 || state_.Objects().Station(s)) numbers.push_back(s);
    }
    out.U16(static_cast<uint16_t>(numbers.size()));
    for (uint16_t s : numbers) {
        const StationDef* def = state_.Objects().Station(s);
        const Driver* owner = state_.StationOwner(s);
        out.U16(s);
        out.Text(def ? def->descr : std::string());
        out.U8(states[s]);
        out.Text(owner ? owner->name : std::string());
    }
    return 0;
}

int32_t Dispatcher::ListWatchdogs(ByteWriter& out) {
    out.U16(static_cast<uint16_t>(state_.Watchdogs().size()));
    uint64_t now = WallClockMs();
    for (const auto& [program, record] : state_.Watchdogs()) {
        out.Text(program);
        out.U32(record.pid);
        out.U32(static_cast<uint32_t>(record.count));
        out.U32(static_cast<uint32_t>(std::min<uint64_t>(now - record.lastMs, UINT32_MAX)));
    }
    return 0;
}

int32_t Dispatcher::ListSeen(ByteWriter& out) {
    out.U16(static_cast<uint16_t>(state_.Seen().size()));
    uint64_t now = WallClockMs();
    for (const SeenRecord& record : state_.Seen()) {
        out.U8(static_cast<uint8_t>(record.role));
        out.Text(record.name);
        out.U32(record.pid);
        out.U8(static_cast<uint8_t>(record.state));
        out.U32(static_cast<uint32_t>(std::min<uint64_t>(now - record.attachedMs, UINT32_MAX)));
        out.U32(static_cast<uint32_t>(std::min<uint64_t>(now - record.lastMs, UINT32_MAX)));
    }
    return 0;
}

// Reply: last word, receipt word, the initial update when there is one, then the limits by
// number (dynamic flag, then number, delays and value record).
int32_t Dispatcher::ShowObject(ByteReader& in, ByteWriter& out) {
    uint16_t number = in.U16();
    if (!in.Ok()) return kMalformed;
    const ObjectState* object = state_.Objects().Find(number);
    if (!object) return NEXA_ERR_NO_OBJECT;
    out.U32(object->word);
    out.U16(object->receipt);
    out.U8(object->hasInitial ? 1 : 0);
    if (object->hasInitial) {
        const DOINITUPD& init = object->initial;
        PutRecord(out, init.fvValue);
        PutPair(out, init.tfStatus);
        out.Bytes(init.abFlags);
        out.U16(init.usWord);
        out.U16(init.usCount);
        for (uint16_t i = 0; i < init.usCount; ++i) PutLimit(out, init.aLimits[i]);
    }
    out.U16(static_cast<uint16_t>(object->limits.size()));
    for (const auto& [limitNumber, limit] : object->limits) {
        out.U8(limit.dynamic ? 1 : 0);
        PutLimit(out, DOLIMIT{limitNumber, limit.delay1, limit.delay2, limit.value});
    }
    return 0;
}

}  // namespace nexa
