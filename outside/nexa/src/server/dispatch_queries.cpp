// Object queries of drivers and applications.
#include <algorithm>

#include "server/dispatcher.h"

namespace nexa {
namespace {

// An empty text is tagged 0 and a non-empty one NEXA_TAG_TEXT. The text itself is written either
// way, so the reply layout does not change.
void PutTextResult(ByteWriter& out, const std::string& text) {
    out.U32(text.empty() ? 0u : static_cast<uint32_t>(NEXA_TAG_TEXT));
    out.Text(text);
}

}  // namespace

// A request too short for the number fails as kMalformed before any lookup. An unknown number
// fails as NEXA_ERR_NO_OBJECT. Otherwise the whole stored record goes out, with all of its pairs.
Verdict Dispatcher::GetValue(ByteReader& in, ByteWriter& out) {
    uint16_t number = in.U16();
    if (!in.Ok()) return kMalformed;
    const ObjectState* object = state_.Objects().Find(number);
    if (!object) return NEXA_ERR_NO_OBJECT;
    PutRecord(out, object->value);
    return 0;
}

Verdict Dispatcher::GetStatus(ByteReader& in, ByteWriter& out) {
    uint16_t number = in.U16();
    if (!in.Ok()) return kMalformed;
    const ObjectState* object = state_.Objects().Find(number);
    if (!object) return NEXA_ERR_NO_OBJECT;
    PutPair(out, {NEXA_TAG_STATUS, object->status});
    return 0;
}

// The point id is read with at most kMaxPointIdLength characters. NumberOf returning 0 is taken as
// an unknown point id.
Verdict Dispatcher::GetObjNum(ByteReader& in, ByteWriter& out) {
    std::string pointId = in.Text(kMaxPointIdLength);
    if (!in.Ok()) return kMalformed;
    uint16_t number = state_.Objects().NumberOf(pointId);
    if (number == 0) return NEXA_ERR_NO_OBJECT;
    PutPair(out, {NEXA_TAG_LONG, number});
    return 0;
}

Verdict Dispatcher::GetObjInfo(ByteReader& in, ByteWriter& out) {
    uint16_t number = in.U16();
    auto which = static_cast<ObjInfoField>(in.U8());
    // Only field bytes up to kStation are accepted; any higher byte is refused as malformed.
    if (!in.Ok() || static_cast<uint8_t>(which) > static_cast<uint8_t>(ObjInfoField::kStation)) {
        return kMalformed;
    }
    const ObjectState* object = state_.Objects().Find(number);
    if (!object) return NEXA_ERR_NO_OBJECT;
    const ObjectDef& def = *object->def;
    uint32_t datum = 0;
    if (which == ObjInfoField::kType) datum = def.type;
    if (which == ObjInfoField::kIsRef) datum = def.isRef ? 1 : 0;
    if (which == ObjInfoField::kStation) {
        // An existing object that has no station is answered as NEXA_ERR_NO_OBJECT.
        if (!def.station) return NEXA_ERR_NO_OBJECT;
        datum = *def.station;
    }
    PutPair(out, {NEXA_TAG_LONG, datum});
    return 0;
}

Verdict Dispatcher::GetText(ByteReader& in, ByteWriter& out) {
    uint16_t number = in.U16();
    auto field = static_cast<TextField>(in.U8());
    // Field bytes above kPoValAdr are refused before the object is looked up.
    if (!in.Ok() || static_cast<uint8_t>(field) > static_cast<uint8_t>(TextField::kPoValAdr)) {
        return kMalformed;
    }
    const ObjectState* object = state_.Objects().Find(number);
    if (!object) return NEXA_ERR_NO_OBJECT;
    const ObjectDef& def = *object->def;
    switch (field) {
        case TextField::kPointId:
            PutTextResult(out, def.pointId);
            break;
        case TextField::kDescr:
            PutTextResult(out, def.descr);
            break;
        case TextField::kTechId:
            PutTextResult(out, def.techId);
            break;
        case TextField::kPoValAdr:
            PutTextResult(out, def.poValAdr);
            break;
        case TextField::kStationDescr: {
            // The description is empty when the object has no station or its station is not
            // defined. In that case the reply is tagged 0.
            const StationDef* station =
                def.station ? state_.Objects().Station(*def.station) : nullptr;
            PutTextResult(out, station ? station->descr : std::string());
            break;
        }
    }
    return 0;
}

Verdict Dispatcher::GetAttribute(ByteReader& in, ByteWriter& out) {
    TFVAL object = GetPair(in);
    TFVAL attribute = GetPair(in);
    if (!in.Ok()) return kMalformed;
    // Both pairs must carry their expected tags; otherwise the reply is NEXA_ERR_ARGUMENT. The
    // object number is the pair's 32-bit data.
    if (object.ulTag != NEXA_TAG_OBJECT || attribute.ulTag != NEXA_TAG_ATTRIBUTE) {
        return NEXA_ERR_ARGUMENT;
    }
    const ObjectState* state = state_.Objects().Find(object.ulData);
    if (!state) return NEXA_ERR_NO_OBJECT;
    const auto& attributes = state->def->attributes;
    // The attribute list is searched linearly, and the reply is 1 if the attribute is present and
    // 0 if not.
    bool has =
        std::find(attributes.begin(), attributes.end(), attribute.ulData) != attributes.end();
    PutPair(out, {NEXA_TAG_LONG, has ? 1u : 0u});
    return 0;
}

// Request: directory flag, first entry. Reply: total entries, count, then per entry the section
// name and (not for the directory) the member's point id.
Verdict Dispatcher::GetSections(ByteReader& in, ByteWriter& out) {
    uint8_t directory = in.U8();
    uint32_t start = in.U32();
    if (!in.Ok() || directory > 1) return kMalformed;
    // The entries point into the project's sections, so they stay valid only while the project is
    // left unchanged during this call.
    std::vector<std::pair<const std::string*, const std::string*>> entries;
    for (const SectionDef& section : state_.Objects().GetProject().sections) {
        if (directory) {
            entries.push_back({&section.name, nullptr});
            continue;
        }
        for (const std::string& member : section.members)
            entries.push_back({&section.name, &member});
    }
    out.U32(static_cast<uint32_t>(entries.size()));
    // The start is clamped to the end. With 5 entries and a start of 9, first is 5 and count is 0.
    // The total is still sent, so the client can tell where the list ends.
    size_t first = std::min<size_t>(start, entries.size());
    size_t count = std::min(kSectionPage, entries.size() - first);
    out.U16(static_cast<uint16_t>(count));
    for (size_t i = first; i < first + count; ++i) {
        out.Text(*entries[i].first);
        if (!directory) out.Text(*entries[i].second);
    }
    return 0;
}

}  // namespace nexa
