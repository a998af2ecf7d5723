// Listings for the operator command.
#include <algorithm>

#include "server/dispatcher.h"

namespace nexa {

// Request: first object number, most entries. Reply: count, then per object its number, point
// id, type, format, station (kNoStation for none), value record, status, time, text and update
// count. A page ends early where the next row would not fit in one frame; the caller goes on after
// its last row.
Verdict Dispatcher::ListObjects(ByteReader& in, ByteWriter& out) {
    uint16_t from = in.U16();
    uint16_t most = in.U16();
    if (!in.Ok()) return kMalformed;
    most = std::min(most, kObjectPage);
    const auto& numbers = state_.Objects().Numbers();
    auto it = std::lower_bound(numbers.begin(), numbers.end(), from);
    ByteWriter rows;
    uint16_t count = 0;
    for (; count < most && it != numbers.end(); ++count, ++it) {
        size_t before = rows.Data().size();
        const ObjectState& object = *state_.Objects().Find(*it);
        const ObjectDef& def = *object.def;
        rows.U16(def.number);
        rows.Text(def.pointId);
        rows.U8(def.type);
        rows.U8(static_cast<uint8_t>(def.format));
        rows.U16(def.station ? *def.station : kNoStation);
        PutRecord(rows, object.value);
        rows.U32(object.status);
        rows.U32(object.julDay);
        rows.U32(object.timeOfDay);
        rows.Text(object.text);
        rows.U32(static_cast<uint32_t>(object.updates));
        if (sizeof count + rows.Data().size() > kMaxReplyBody) {
            rows.Data().resize(before);
            break;
        }
    }
    out.U16(count);
    out.Bytes(rows.Data());
    return 0;
}

Verdict Dispatcher::ListDrivers(ByteWriter& out) {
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
Verdict Dispatcher::ListStations(ByteWriter& out) {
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

Verdict Dispatcher::ListWatchdogs(ByteWriter& out) {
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

Verdict Dispatcher::ListSeen(ByteWriter& out) {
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

// Request: object number, first limit number. Reply: last word, receipt word, the initial update
// when there is one, then the limits from the first number on (dynamic flag, then number, delays
// and value record) as far as they fit in one frame, and whether more follow.
Verdict Dispatcher::ShowObject(ByteReader& in, ByteWriter& out) {
    uint16_t number = in.U16();
    uint16_t firstLimit = in.U16();
    if (!in.Ok()) return kMalformed;
    const ObjectState* object = state_.Objects().Find(number);
    if (!object) return NEXA_ERR_NO_OBJECT;
    out.U32(object->word);
    out.U16(object->receipt);
    out.U8(object->hasInitial ? 1 : 0);
    if (object->hasInitial) PutInitial(out, object->initial);
    // The count and the closing flag take three bytes.
    size_t room = kMaxReplyBody - out.Data().size() - 3;
    ByteWriter limits;
    uint16_t count = 0;
    bool more = false;
    for (auto it = object->limits.lower_bound(firstLimit); it != object->limits.end(); ++it) {
        size_t before = limits.Data().size();
        limits.U8(it->second.dynamic ? 1 : 0);
        PutLimit(limits,
                 DOLIMIT{it->first, it->second.delay1, it->second.delay2, it->second.value});
        if (limits.Data().size() > room) {
            limits.Data().resize(before);
            more = true;
            break;
        }
        ++count;
    }
    out.U16(count);
    out.Bytes(limits.Data());
    out.U8(more ? 1 : 0);
    return 0;
}

}  // namespace nexa
