#include "RecorderReader.h"

#include <cstdio>

#include "RecorderFormat.h"

namespace recdump {
namespace {

bool IsText(uint8_t uc) {
    return uc == '\t' || uc == '\n' || uc == '\r' || (uc >= 0x20 && uc != 0x7F);
}

bool IsFlag(uint8_t uc) { return uc <= 1; }

uint16_t Get16(const uint8_t* pb) { return static_cast<uint16_t>(pb[0] | (pb[1] << 8)); }
uint32_t Get32(const uint8_t* pb) {
    return uint32_t{pb[0]} | (uint32_t{pb[1]} << 8) | (uint32_t{pb[2]} << 16) |
           (uint32_t{pb[3]} << 24);
}

std::string Hex(uint8_t uc) {
    char sz[8];
    std::snprintf(sz, sizeof sz, "0x%02x", uc);
    return sz;
}

// Reads from one place of the file; each check looks only at bytes that are there.
class Cursor {
public:
    explicit Cursor(std::span<const uint8_t> bytes) : bytes_(bytes) {}

    size_t Left(size_t stPos) const { return bytes_.size() - stPos; }

    // The header's fields have the right values (the bytes that are there, when the file ends
    // inside the header).
    bool HeaderShape(size_t stPos) const {
        const size_t stLeft = Left(stPos);
        if (stLeft < 2) return false;
        const uint8_t* pb = bytes_.data() + stPos;
        const uint16_t usLength = Get16(pb);
        if (usLength < REC_HEADER_SIZE || usLength > REC_MAX_LENGTH) return false;
        const auto at = [&](size_t stField) { return stField < stLeft ? pb[stField] : 0; };
        if (!IsFlag(at(REC_RECEIVED)) || !IsFlag(at(REC_BUS)) || !IsFlag(at(REC_ERROR_FLAG))) {
            return false;
        }
        return at(REC_ERROR_FLAG) == 1 || (at(REC_ERROR_WORD) == 0 && at(REC_ERROR_WORD + 1) == 0);
    }

    // Why a header of the right shape does not make a record; nothing when it does.
    std::optional<std::string> RecordFault(size_t stPos) const {
        const size_t stLeft = Left(stPos);
        const uint8_t* pb = bytes_.data() + stPos;
        if (stLeft < REC_HEADER_SIZE) return std::string("record header cut short by the end");
        const uint16_t usLength = Get16(pb);
        if (usLength > stLeft) {
            return "record of " + std::to_string(usLength) + " bytes, " + std::to_string(stLeft) +
                   " left in the file";
        }
        if (pb[REC_ERROR_FLAG] == 0) return std::nullopt;
        if (usLength < REC_HEADER_SIZE + REC_ERROR_WORD_SIZE) {
            return std::string("record with an error flag but no error word");
        }
        if (pb[usLength - 2] != pb[REC_ERROR_WORD] || pb[usLength - 1] != pb[REC_ERROR_WORD + 1]) {
            return std::string("record whose error word is not the end of its data");
        }
        return std::nullopt;
    }

    bool Record(size_t stPos) const { return HeaderShape(stPos) && !RecordFault(stPos); }

    // A record stands here and what follows it may follow a record: the end, another record or
    // a text byte.
    bool RecordThatFits(size_t stPos) const {
        if (!Record(stPos)) return false;
        const size_t stNext = stPos + Get16(bytes_.data() + stPos);
        return stNext == bytes_.size() || Record(stNext) || IsText(bytes_[stNext]);
    }

    RecorderRecord RecordAt(size_t stPos) const {
        const uint8_t* pb = bytes_.data() + stPos;
        RecorderRecord record;
        record.stOffset = stPos;
        record.bReceived = pb[REC_RECEIVED] == 1;
        record.ulTick = Get32(pb + REC_TICK);
        record.ucBus = pb[REC_BUS];
        record.ucSap = pb[REC_SAP];
        size_t stData = Get16(pb) - REC_HEADER_SIZE;
        if (pb[REC_ERROR_FLAG] == 1) {
            record.errorWord = {pb[REC_ERROR_WORD], pb[REC_ERROR_WORD + 1]};
            stData -= REC_ERROR_WORD_SIZE;
        }
        record.telegram = bytes_.subspan(stPos + REC_HEADER_SIZE, stData);
        return record;
    }

private:
    std::span<const uint8_t> bytes_;
};

}  // namespace

std::optional<RecorderDamage> ReadRecorder(std::span<const uint8_t> bytes,
                                           const std::function<void(const RecorderItem&)>& visit) {
    const Cursor cursor(bytes);
    size_t stTextStart = 0;
    auto flushText = [&](size_t stEnd) {
        if (stEnd > stTextStart) {
            visit(RecorderText{stTextStart, bytes.subspan(stTextStart, stEnd - stTextStart)});
        }
    };
    size_t stPos = 0;
    while (stPos < bytes.size()) {
        const bool bText = IsText(bytes[stPos]);
        // A text byte right before a record can make a header with the record's first bytes:
        // the reading whose record is followed by what may follow a record wins, the one here
        // when both are.
        const bool bRecordAfter =
            bText && cursor.RecordThatFits(stPos + 1) && !cursor.RecordThatFits(stPos);
        if (!bRecordAfter && cursor.Record(stPos)) {
            flushText(stPos);
            const RecorderRecord record = cursor.RecordAt(stPos);
            visit(record);
            stPos += Get16(bytes.data() + stPos);
            stTextStart = stPos;
            continue;
        }
        if (cursor.HeaderShape(stPos) && !(bText && cursor.Record(stPos + 1))) {
            flushText(stPos);
            return RecorderDamage{stPos, *cursor.RecordFault(stPos)};
        }
        if (!bText) {
            flushText(stPos);
            return RecorderDamage{stPos, "byte " + Hex(bytes[stPos]) +
                                             " is neither part of a record nor console text"};
        }
        ++stPos;
    }
    flushText(stPos);
    return std::nullopt;
}

}  // namespace recdump
