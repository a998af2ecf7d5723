// Object updates of an attached driver. They are checked here and posted: the driver does not
// wait for the server, which applies them in the order they were sent.
#include "client/session.h"

using nexa::Op;
using nexa::Request;
using nexa::Session;
using nexa::UpdateKind;

namespace {

// A null record passes this check because the callers send an empty record in its place. Only a
// non-null record with more than NEXA_MAX_PAIRS pairs is refused.
bool RecordFits(const FVAL* record) { return !record || record->ulCount <= NEXA_MAX_PAIRS; }

// Starts the update's request after the checks every update shares; returns a result other than
// 0 when the update is refused.
int Begin(Request& request, OBJNUM obj, UpdateKind kind, bool hasTime, uint32_t ulJulDay,
          uint32_t ulTimeOfDay) {
    // The time of day counts milliseconds from midnight, so kMsPerDay itself is already out of
    // range. Without hasTime the two time arguments are not checked, and zeros go out instead.
    if (hasTime && ulTimeOfDay >= nexa::kMsPerDay) return NEXA_ERR_ARGUMENT;
    // The checks run in this order: the argument range first, then the attach state, then object
    // presence. CheckObject answers from the presence table, so a refused update never costs a
    // round trip.
    if (!Session::Instance().DriverAttached()) return NEXA_ERR_REFUSED;
    int32_t known = Session::Instance().CheckObject(obj);
    if (known != 0) return known;
    auto& body = request.Body();
    // The common head goes out in this order: the object as 16 bits, the update kind, the time
    // flag, the day and the time of day. Each update then appends its own fields after it.
    body.U16(obj);
    body.U8(static_cast<uint8_t>(kind));
    body.U8(hasTime ? 1 : 0);
    body.U32(hasTime ? ulJulDay : 0);
    body.U32(hasTime ? ulTimeOfDay : 0);
    return 0;
}

void PutRecordOrEmpty(nexa::ByteWriter& out, const FVAL* record) {
    // The record is zero-initialized, so a null pointer goes out as a record whose pair count is
    // 0.
    FVAL empty{};
    nexa::PutRecord(out, record ? *record : empty);
}

int SetValue(OBJNUM obj, const FVAL* pfvValue, TFVAL tfWord, bool hasTime, uint32_t ulJulDay,
             uint32_t ulTimeOfDay) {
    // The size check comes before Begin. An oversize record is therefore refused with
    // NEXA_ERR_ARGUMENT even when no driver is attached.
    if (!RecordFits(pfvValue)) return NEXA_ERR_ARGUMENT;
    Request request(Op::kUpdate, nexa::kRequestPosted);
    int refused = Begin(request, obj, UpdateKind::kValue, hasTime, ulJulDay, ulTimeOfDay);
    if (refused != 0) return refused;
    PutRecordOrEmpty(request.Body(), pfvValue);
    nexa::PutPair(request.Body(), tfWord);
    // Post returns once the frame is queued, or once a full batch has been sent. The server's
    // verdict on this update never comes back to the caller.
    return Session::Instance().Post(request);
}

int SetStatus(OBJNUM obj, const FVAL* pfvValue, TFVAL tfStatus, TFVAL tfWord, bool hasTime,
              uint32_t ulJulDay, uint32_t ulTimeOfDay) {
    if (!RecordFits(pfvValue)) return NEXA_ERR_ARGUMENT;
    Request request(Op::kUpdate, nexa::kRequestPosted);
    int refused = Begin(request, obj, UpdateKind::kStatus, hasTime, ulJulDay, ulTimeOfDay);
    if (refused != 0) return refused;
    PutRecordOrEmpty(request.Body(), pfvValue);
    nexa::PutPair(request.Body(), tfStatus);
    nexa::PutPair(request.Body(), tfWord);
    return Session::Instance().Post(request);
}

int SetLimit(OBJNUM obj, UpdateKind kind, const DOLIMIT* pLimit, TFVAL tfWord) {
    // A null limit is refused before its record is looked at.
    if (!pLimit || !RecordFits(&pLimit->fvValue)) return NEXA_ERR_ARGUMENT;
    Request request(Op::kUpdate, nexa::kRequestPosted);
    int refused = Begin(request, obj, kind, false, 0, 0);
    if (refused != 0) return refused;
    nexa::PutLimit(request.Body(), *pLimit);
    nexa::PutPair(request.Body(), tfWord);
    return Session::Instance().Post(request);
}

}  // namespace

extern "C" {

int DoDrvSetValue(OBJNUM obj, const FVAL* pfvValue, TFVAL tfWord) {
    return SetValue(obj, pfvValue, tfWord, false, 0, 0);
}

int DoDrvSetValueEx(OBJNUM obj, const FVAL* pfvValue, uint32_t ulJulDay, uint32_t ulTimeOfDay) {
    // The Ex variants always stamp the update with the caller's time and send a zero word pair.
    return SetValue(obj, pfvValue, TFVAL{0, 0}, true, ulJulDay, ulTimeOfDay);
}

int DoDrvSetLongValueExByObjnoHelper(OBJNUM obj, int32_t lValue, uint32_t ulJulDay,
                                     uint32_t ulTimeOfDay) {
    FVAL record{};
    record.ulCount = 1;
    // The long value is stored as its bit pattern, so -1 travels as 0xFFFFFFFF in the pair's
    // second field.
    record.atfPairs[0] = {NEXA_TAG_LONG, static_cast<uint32_t>(lValue)};
    return SetValue(obj, &record, TFVAL{0, 0}, true, ulJulDay, ulTimeOfDay);
}

int DoDrvSetStatus(OBJNUM obj, const FVAL* pfvValue, TFVAL tfStatus, TFVAL tfWord) {
    return SetStatus(obj, pfvValue, tfStatus, tfWord, false, 0, 0);
}

int DoDrvSetStatusEx(OBJNUM obj, const FVAL* pfvValue, TFVAL tfStatus, uint32_t ulJulDay,
                     uint32_t ulTimeOfDay) {
    return SetStatus(obj, pfvValue, tfStatus, TFVAL{0, 0}, true, ulJulDay, ulTimeOfDay);
}

int DoDrvSetString(OBJNUM obj, uint16_t usLength, const char* pchText) {
    // A null text is accepted only with length 0. Exactly usLength bytes are taken, so the text
    // need not be NUL-terminated.
    if ((!pchText && usLength > 0) || usLength > nexa::kMaxString) return NEXA_ERR_ARGUMENT;
    Request request(Op::kUpdate, nexa::kRequestPosted);
    int refused = Begin(request, obj, UpdateKind::kString, false, 0, 0);
    if (refused != 0) return refused;
    request.Body().Text(std::string_view(pchText ? pchText : "", usLength));
    return Session::Instance().Post(request);
}

int DoDrvSetDelay(OBJNUM obj, const DOLIMIT* pLimit, TFVAL tfWord) {
    return SetLimit(obj, UpdateKind::kDelay, pLimit, tfWord);
}

int DoDrvSetLimit(OBJNUM obj, const DOLIMIT* pLimit, TFVAL tfWord) {
    return SetLimit(obj, UpdateKind::kLimit, pLimit, tfWord);
}

int DoDrvSetDynLimit(OBJNUM obj, const DOLIMIT* pLimit, TFVAL tfWord) {
    return SetLimit(obj, UpdateKind::kDynLimit, pLimit, tfWord);
}

int DoDrvSetParams(OBJNUM obj, const DOLIMIT* pLimit, TFVAL tfWord) {
    return SetLimit(obj, UpdateKind::kParams, pLimit, tfWord);
}

int DoDrvSetInitialUpdate(OBJNUM obj, const DOINITUPD* pInit) {
    // Every limit record is checked before anything is written. One bad limit refuses the whole
    // initial update, and nothing is posted.
    if (!pInit || !RecordFits(&pInit->fvValue) || pInit->usCount > NEXA_MAX_INIT_LIMITS) {
        return NEXA_ERR_ARGUMENT;
    }
    for (uint16_t i = 0; i < pInit->usCount; ++i) {
        if (!RecordFits(&pInit->aLimits[i].fvValue)) return NEXA_ERR_ARGUMENT;
    }
    Request request(Op::kUpdate, nexa::kRequestPosted);
    int refused = Begin(request, obj, UpdateKind::kInitial, false, 0, 0);
    if (refused != 0) return refused;
    nexa::PutInitial(request.Body(), *pInit);
    return Session::Instance().Post(request);
}

int DoDrvReceiptAccess(OBJNUM obj, uint16_t usWord) {
    Request request(Op::kUpdate, nexa::kRequestPosted);
    int refused = Begin(request, obj, UpdateKind::kReceipt, false, 0, 0);
    if (refused != 0) return refused;
    // A receipt carries only the 16-bit word after the common head, with no record.
    request.Body().U16(usWord);
    return Session::Instance().Post(request);
}

}  // extern "C"
