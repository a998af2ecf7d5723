/*
 * Looks up operations in the kOperations table and encodes and decodes the nested value structures
 * of requests and replies with ByteWriter and ByteReader. Each Put writes fields in the same order
 * its Get reads them, so the two must change together. Counts are clamped on write and rejected on
 * read: a Get that meets a count above its array's size fails the reader and stops, leaving the
 * caller to check Ok(). ListKindOfMessage and ListSizeFits decide whether a queued message's list
 * bytes match what its type and W1 announce.
 */
#include "wire/protocol.h"

#include <algorithm>

namespace nexa {

const OpInfo* FindOperation(uint16_t op) {
    // Linear search over the table; an op number absent from it yields null.
    for (const OpInfo& info : kOperations) {
        if (static_cast<uint16_t>(info.op) == op) return &info;
    }
    return nullptr;
}

bool HasProperty(Op op, OpProperty property) {
    const OpInfo* info = FindOperation(static_cast<uint16_t>(op));
    // An unknown op has no properties, so every test returns false for it.
    return info && (info->properties & property) != 0;
}

void PutPair(ByteWriter& out, TFVAL pair) {
    out.U32(pair.ulTag);
    out.U32(pair.ulData);
}

TFVAL GetPair(ByteReader& in) {
    TFVAL pair{};
    pair.ulTag = in.U32();
    pair.ulData = in.U32();
    return pair;
}

void PutRecord(ByteWriter& out, const FVAL& record) {
    // A larger ulCount is cut to NEXA_MAX_PAIRS; the pairs beyond it are not written.
    uint32_t count = std::min<uint32_t>(record.ulCount, NEXA_MAX_PAIRS);
    out.U8(static_cast<uint8_t>(count));
    for (uint32_t i = 0; i < count; ++i) PutPair(out, record.atfPairs[i]);
}

FVAL GetRecord(ByteReader& in) {
    FVAL record{};
    uint8_t count = in.U8();
    // Checked before the loop so atfPairs is never indexed past its size; the record returned then
    // is empty.
    if (count > NEXA_MAX_PAIRS) {
        in.Fail();
        return record;
    }
    record.ulCount = count;
    // A short buffer does not end the loop: once the reader has failed, GetPair yields zero pairs
    // for the rest.
    for (uint8_t i = 0; i < count; ++i) record.atfPairs[i] = GetPair(in);
    return record;
}

void PutLimit(ByteWriter& out, const DOLIMIT& limit) {
    out.U16(limit.usLimit);
    out.U16(limit.usDelay1);
    out.U16(limit.usDelay2);
    PutRecord(out, limit.fvValue);
}

DOLIMIT GetLimit(ByteReader& in) {
    DOLIMIT limit{};
    limit.usLimit = in.U16();
    limit.usDelay1 = in.U16();
    limit.usDelay2 = in.U16();
    limit.fvValue = GetRecord(in);
    return limit;
}

void PutInitial(ByteWriter& out, const DOINITUPD& init) {
    PutRecord(out, init.fvValue);
    PutPair(out, init.tfStatus);
    out.Bytes(init.abFlags);
    out.U16(init.usWord);
    uint16_t count = std::min<uint16_t>(init.usCount, NEXA_MAX_INIT_LIMITS);
    out.U16(count);
    for (uint16_t i = 0; i < count; ++i) PutLimit(out, init.aLimits[i]);
}

DOINITUPD GetInitial(ByteReader& in) {
    DOINITUPD init{};
    init.fvValue = GetRecord(in);
    init.tfStatus = GetPair(in);
    auto flags = in.Bytes(sizeof init.abFlags);
    // The flags are copied only when all of them were present; otherwise they stay zero from the
    // value-initialised struct.
    if (in.Ok()) std::copy(flags.begin(), flags.end(), init.abFlags);
    init.usWord = in.U16();
    init.usCount = in.U16();
    if (init.usCount > NEXA_MAX_INIT_LIMITS) {
        in.Fail();
        // Reset to 0 so a caller that ignores Ok() still never walks past aLimits.
        init.usCount = 0;
        return init;
    }
    for (uint16_t i = 0; i < init.usCount; ++i) init.aLimits[i] = GetLimit(in);
    return init;
}

ListKind ListKindOfMessage(uint32_t ulKind) {
    // Only the low 16 bits choose the list, so kind 16 | 21 << 16 still gives kRelLimits.
    switch (ulKind & kMsgTypeMask) {
        case kMsgAckn:
            return ListKind::kAckn;
        case kMsgRelLimits:
            return ListKind::kRelLimits;
        case kMsgFtrans:
            return ListKind::kFtrans;
        default:
            return ListKind::kNone;
    }
}

bool ListSizeFits(ListKind kind, uint32_t ulW1, size_t bytes) {
    switch (kind) {
        case ListKind::kNone:
            return bytes == 0;
        case ListKind::kAckn:
            // Example: ulW1 2 needs exactly 2 * sizeof(ACKNENTRY) bytes; a list of zero entries is
            // refused.
            return ulW1 >= 1 && ulW1 <= kMaxAcknEntries && bytes == ulW1 * sizeof(ACKNENTRY);
        case ListKind::kRelLimits: {
            // The count is W1's high word: 2 << 16 | 2 announces two limits, and the low word is
            // not checked here.
            uint32_t count = ulW1 >> 16;
            return count <= kMaxRelLimits && bytes == count * sizeof(RELLIMIT);
        }
        case ListKind::kFtrans:
            // A fixed FTRANS header plus at most kMaxFtransData bytes; the size is not tied to W1.
            return bytes >= sizeof(FTRANS) && bytes <= sizeof(FTRANS) + kMaxFtransData;
    }
    return false;
}

bool IsValidName(std::string_view name) {
    if (name.empty() || name.size() > kMaxNameLength) return false;
    for (unsigned char c : name) {
        // Rejects control bytes, the space and DEL; bytes above 0x7F pass.
        if (c <= ' ' || c == 0x7F) return false;
    }
    return true;
}

}  // namespace nexa
