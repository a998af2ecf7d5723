// Object updates of drivers.
#include "server/dispatcher.h"

namespace nexa {
namespace {

// operator[] creates a limit that does not exist yet. kDelay sets only the delays, kLimit and
// kDynLimit only the value, and kParams both.
void ApplyLimit(ObjectState& object, UpdateKind kind, const DOLIMIT& limit) {
    LimitState& target = object.limits[limit.usLimit];
    if (kind == UpdateKind::kDelay || kind == UpdateKind::kParams) {
        target.delay1 = limit.usDelay1;
        target.delay2 = limit.usDelay2;
    }
    if (kind != UpdateKind::kDelay) target.value = limit.fvValue;
    // The dynamic flag is set only for kDynLimit; every other kind clears it, a delay update
    // included.
    target.dynamic = kind == UpdateKind::kDynLimit;
}

// Record, status, word and each listed limit are copied over. Limits not listed, and their dynamic
// flags, keep their current state.
void ApplyInitial(ObjectState& object, const DOINITUPD& init) {
    object.initial = init;
    object.hasInitial = true;
    object.value = init.fvValue;
    object.status = init.tfStatus.ulData;
    object.word = init.usWord;
    for (uint16_t i = 0; i < init.usCount; ++i) {
        const DOLIMIT& entry = init.aLimits[i];
        LimitState& target = object.limits[entry.usLimit];
        target.value = entry.fvValue;
        target.delay1 = entry.usDelay1;
        target.delay2 = entry.usDelay2;
    }
}

}  // namespace

// Body: object, kind, has-time flag, julian day, time of day, then the kind's fields.
Verdict Dispatcher::Update(Driver* driver, ByteReader& in) {
    uint16_t number = in.U16();
    auto kind = static_cast<UpdateKind>(in.U8());
    uint8_t hasTime = in.U8();
    uint32_t julDay = in.U32();
    uint32_t timeOfDay = in.U32();
    // The time flag must be 0 or 1, and the time of day must lie below one day's worth of
    // milliseconds.
    if (!in.Ok() || hasTime > 1 || timeOfDay >= kMsPerDay) return kMalformed;
    FVAL record{};
    TFVAL first{}, second{};
    DOLIMIT limit{};
    DOINITUPD init{};
    std::string text;
    uint16_t word = 0;
    // The whole body is parsed before the driver and object are checked. A bad body therefore
    // fails as kMalformed even when the object is unknown.
    switch (kind) {
        case UpdateKind::kValue:
            record = GetRecord(in);
            first = GetPair(in);
            break;
        case UpdateKind::kStatus:
            record = GetRecord(in);
            first = GetPair(in);
            second = GetPair(in);
            break;
        case UpdateKind::kString:
            text = in.Text(kMaxString);
            break;
        case UpdateKind::kDelay:
        case UpdateKind::kLimit:
        case UpdateKind::kDynLimit:
        case UpdateKind::kParams:
            limit = GetLimit(in);
            first = GetPair(in);
            break;
        case UpdateKind::kInitial:
            init = GetInitial(in);
            break;
        case UpdateKind::kReceipt:
            word = in.U16();
            break;
        default:
            return kMalformed;
    }
    if (!in.Ok()) return kMalformed;
    // A request that parses but comes without a driver is refused.
    if (!driver) return NEXA_ERR_REFUSED;
    ObjectState* object = state_.Objects().Find(number);
    if (!object) return NEXA_ERR_NO_OBJECT;

    switch (kind) {
        case UpdateKind::kValue:
            object->value = record;
            // A pair tagged 0 means no word is sent, so the stored word is kept.
            if (first.ulTag != 0) object->word = first.ulData;
            break;
        case UpdateKind::kStatus:
            // A status update with an empty record keeps the current value.
            if (record.ulCount > 0) object->value = record;
            object->status = first.ulData;
            if (second.ulTag != 0) object->word = second.ulData;
            break;
        case UpdateKind::kString:
            object->text = std::move(text);
            break;
        case UpdateKind::kDelay:
        case UpdateKind::kLimit:
        case UpdateKind::kDynLimit:
        case UpdateKind::kParams:
            ApplyLimit(*object, kind, limit);
            if (first.ulTag != 0) object->word = first.ulData;
            break;
        case UpdateKind::kInitial:
            ApplyInitial(*object, init);
            break;
        case UpdateKind::kReceipt:
            object->receipt = word;
            break;
    }
    if (hasTime) {
        object->julDay = julDay;
        object->timeOfDay = timeOfDay;
    } else {
        // Without a time in the body, the update is stamped with the current wall-clock time.
        uint64_t now = WallClockMs();
        object->julDay = JulianDayOf(now);
        object->timeOfDay = TimeOfDayOf(now);
    }
    // Each accepted update of any kind counts here.
    object->updates++;
    return 0;
}

}  // namespace nexa
