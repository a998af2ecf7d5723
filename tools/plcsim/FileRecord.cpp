/*
 * Splits a type-24 block into FileRecord values and builds the short handshake and error-report
 * telegrams sent back to the driver. SplitFileRecords walks the records by their length field and
 * passes each one, cut to the bytes the block holds, to ReadFields. ReadFields reads the fields of
 * the record's kind in little-endian order. FileChecksum gives the value each data record is
 * checked against. The data span of a record points into the input, so the input must outlive the
 * records.
 */
#include "FileRecord.h"

#include <algorithm>
#include <bit>

namespace plcsim {
namespace {

// The least bytes each kind needs, matching the lengths in the record table.
constexpr size_t kRecordHead = 6;  // kind, record length
constexpr size_t kHandshakeSize = 12;
constexpr size_t kErrorSize = 10;
constexpr size_t kHeaderRecordSize = 34;
constexpr size_t kCloseSize = 38;

// Little-endian reads; callers check first that the bytes are there.
uint16_t Le16(const uint8_t* pb) { return static_cast<uint16_t>(pb[0] | (pb[1] << 8)); }
uint32_t Le32(const uint8_t* pb) {
    return uint32_t{pb[0]} | (uint32_t{pb[1]} << 8) | (uint32_t{pb[2]} << 16) |
           (uint32_t{pb[3]} << 24);
}

// The name ends at the first NUL, or after all 16 bytes when none is found.
std::string NameAt(const uint8_t* pb) {
    const uint8_t* pbEnd = std::find(pb, pb + kFileNameSize, uint8_t{0});
    return std::string(pb, pbEnd);
}

// Reads the fields of the record's kind; false when they do not fit the record's bytes.
bool ReadFields(std::span<const uint8_t> bytes, FileRecord& record) {
    const uint8_t* pb = bytes.data();
    switch (static_cast<FileKind>(record.kind)) {
        case FileKind::kHandshake:
            if (bytes.size() < kHandshakeSize) return false;
            record.value = Le32(pb + 6);
            record.sap = Le16(pb + 10);
            return true;
        case FileKind::kError:
            if (bytes.size() < kErrorSize) return false;
            record.value = Le32(pb + 6);
            return true;
        case FileKind::kHeader:
        case FileKind::kClose: {
            const bool bClose = record.kind == static_cast<uint32_t>(FileKind::kClose);
            // A header and a close share the name, size and time; only a close also has the bytes
            // sent and total, at 30 and 34.
            if (bytes.size() < (bClose ? kCloseSize : kHeaderRecordSize)) return false;
            record.name = NameAt(pb + 6);
            record.size = Le32(pb + 22);
            record.modified = Le32(pb + 26);
            if (bClose) {
                record.bytesSent = Le32(pb + 30);
                record.total = Le32(pb + 34);
            }
            return true;
        }
        case FileKind::kData: {
            if (bytes.size() < kFileDataOffset) return false;
            record.value = Le32(pb + 6);
            record.offset = Le32(pb + 10);
            const uint32_t ulCount = Le32(pb + 14);
            record.checksum = Le32(pb + 18);
            // The count is checked against the bytes the record really holds, not its stated
            // length: with 32 bytes held, a count of 10 fits and 11 fails.
            if (ulCount > bytes.size() - kFileDataOffset) return false;
            record.data = bytes.subspan(kFileDataOffset, ulCount);
            return true;
        }
    }
    // Nothing is read for such a record beyond its kind.
    return true;  // a kind of its own: the receiver decides what to do with it
}

// Little-endian writes, the reverse of Le16 and Le32.
void Put16(std::vector<uint8_t>& bytes, uint16_t us) {
    bytes.push_back(static_cast<uint8_t>(us));
    bytes.push_back(static_cast<uint8_t>(us >> 8));
}
void Put32(std::vector<uint8_t>& bytes, uint32_t ul) {
    Put16(bytes, static_cast<uint16_t>(ul));
    Put16(bytes, static_cast<uint16_t>(ul >> 16));
}

// A telegram of one record; the block's record size is 0, as the records differ in length.
std::vector<uint8_t> ShortRecordTelegram(const TelegramHead& head, FileKind kind, uint32_t ulValue,
                                         std::optional<uint16_t> sap) {
    // A handshake record is 12 bytes with its SAP; an error report is 10 bytes without one.
    const size_t stLength = sap ? kHandshakeSize : kErrorSize;
    std::vector<uint8_t> telegram = {
        head.destination, head.source, head.sequence, 0, 0, 0, kBlockFile, 0, 0, 0};
    Put32(telegram, static_cast<uint32_t>(kind));
    Put16(telegram, static_cast<uint16_t>(stLength));
    Put32(telegram, ulValue);
    if (sap) Put16(telegram, *sap);
    // The block length is filled in only after the record is appended, as everything from the
    // first block on.
    TgPut16(&telegram[TG_FIRST_BLOCK + BLOCK_LENGTH],
            static_cast<uint16_t>(telegram.size() - TG_FIRST_BLOCK));
    return telegram;
}

}  // namespace

std::optional<std::vector<FileRecord>> SplitFileRecords(std::span<const uint8_t> records) {
    std::vector<FileRecord> split;
    size_t stPos = 0;
    // A few bytes after the last record are padding.
    while (records.size() - stPos >= kRecordHead) {
        const uint8_t* pb = records.data() + stPos;
        const size_t stLength = Le16(pb + 4);
        if (stLength < kRecordHead) return std::nullopt;  // would never step on
        FileRecord record;
        record.kind = Le32(pb);
        // A record that states more bytes than remain is cut to what the block has.
        const size_t stHeld = std::min(stLength, records.size() - stPos);
        if (!ReadFields(records.subspan(stPos, stHeld), record)) return std::nullopt;
        split.push_back(std::move(record));
        // A record that reaches the block's end is the last one; this also keeps stPos from
        // stepping past the size.
        if (stLength >= records.size() - stPos) break;
        stPos += stLength;
    }
    return split;
}

// For the single byte 1: A = 0x80000000, B = 2, so the checksum is 0x80000002; no bytes give 0.
uint32_t FileChecksum(std::span<const uint8_t> bytes) {
    uint32_t ulA = 0;
    uint32_t ulB = 0;
    for (uint8_t c : bytes) {
        ulA = std::rotr(ulA + c, 1);
        ulB = std::rotl(ulB ^ c, 1);
    }
    return ulA + ulB;
}

std::vector<uint8_t> FileHandshakeTelegram(const TelegramHead& head, uint32_t ulValue,
                                           uint16_t usSap) {
    return ShortRecordTelegram(head, FileKind::kHandshake, ulValue, usSap);
}

std::vector<uint8_t> FileErrorTelegram(const TelegramHead& head, uint32_t ulStage) {
    return ShortRecordTelegram(head, FileKind::kError, ulStage, std::nullopt);
}

}  // namespace plcsim
