// Building and reading the file-transfer records.
#include "FtRecords.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "linkcore/telegram.h"

namespace {

// Records inside the block are little-endian, so the low byte goes first: 0x1234 is appended as 34
// 12.
void Put16(std::vector<uint8_t>& vec, uint16_t us) {
    vec.push_back(static_cast<uint8_t>(us));
    vec.push_back(static_cast<uint8_t>(us >> 8));
}

// The low half goes first, so 0x11223344 is appended as 44 33 22 11.
void Put32(std::vector<uint8_t>& vec, uint32_t ul) {
    Put16(vec, static_cast<uint16_t>(ul));
    Put16(vec, static_cast<uint16_t>(ul >> 16));
}

// There is no bounds check; rec[st + 1] must exist. FtReadRecord checks the record's size for its
// kind before reading any field.
uint16_t Get16(std::span<const uint8_t> rec, size_t st) {
    return static_cast<uint16_t>(rec[st] | (rec[st + 1] << 8));
}

// The uint32_t{} widening keeps the upper half from being shifted inside a narrower type.
uint32_t Get32(std::span<const uint8_t> rec, size_t st) {
    return Get16(rec, st) | (uint32_t{Get16(rec, st + 2)} << 16);
}

// Kind and a length word that is filled in by Finish.
std::vector<uint8_t> Start(uint32_t ulKind) {
    std::vector<uint8_t> vec;
    Put32(vec, ulKind);
    Put16(vec, 0);
    return vec;
}

// The length word counts the whole record, including kind and the length word itself. A handshake
// gives 4 + 2 + 4 + 2 = 12, which is kFtHandshakeLength. Sizes above 65535 would be cut to their
// low 16 bits.
std::vector<uint8_t> Finish(std::vector<uint8_t> vec) {
    vec[4] = static_cast<uint8_t>(vec.size());
    vec[5] = static_cast<uint8_t>(vec.size() >> 8);
    return vec;
}

void PutFile(std::vector<uint8_t>& vec, const FtFileInfo& file) {
    // All 16 name bytes are copied, including the zero fill. A 16-character name has no
    // terminating zero.
    vec.insert(vec.end(), file.achName, file.achName + kFtNameSize);
    Put32(vec, file.ulSize);
    Put32(vec, file.ulModified);
}

FtFileInfo GetFile(std::span<const uint8_t> rec) {
    FtFileInfo file;
    // Name, size and time sit at offsets 6 to 29. Callers check the length first: 34 for a header,
    // 38 for a close record.
    std::memcpy(file.achName, &rec[6], kFtNameSize);
    file.ulSize = Get32(rec, 22);
    file.ulModified = Get32(rec, 26);
    return file;
}

}  // namespace

// The byte order matters because every step rotates. A single byte 1 gives A = 0x80000000 and B =
// 2, so the result is 0x80000002. An empty chunk gives 0.
uint32_t FtChecksum(std::span<const uint8_t> data) {
    uint32_t ulA = 0;
    uint32_t ulB = 0;
    for (const uint8_t uc : data) {
        ulA = std::rotr(ulA + uc, 1);
        ulB = std::rotl(ulB ^ uc, 1);
    }
    return ulA + ulB;
}

FtFileInfo FtFileName(const std::string& strPath) {
    // A path without '/' is taken whole. A path ending in '/' yields an empty name, so all 16
    // bytes stay zero.
    const size_t stSlash = strPath.find_last_of('/');
    const std::string strName =
        stSlash == std::string::npos ? strPath : strPath.substr(stSlash + 1);
    FtFileInfo file;
    // Names longer than 16 characters are cut without a terminator. Shorter ones keep the zero
    // fill of the default member initializer.
    std::memcpy(file.achName, strName.data(), std::min(strName.size(), kFtNameSize));
    return file;
}

std::vector<uint8_t> FtHandshakeRecord(uint32_t ulValue, uint16_t usSap) {
    std::vector<uint8_t> vec = Start(kFtHandshake);
    Put32(vec, ulValue);
    Put16(vec, usSap);
    return Finish(std::move(vec));
}

std::vector<uint8_t> FtHeaderRecord(const FtFileInfo& file) {
    std::vector<uint8_t> vec = Start(kFtHeader);
    PutFile(vec, file);
    // The header comes to 6 + 16 + 4 + 4 + 4 = 34 bytes.
    Put32(vec, 0);
    return Finish(std::move(vec));
}

std::vector<uint8_t> FtDataRecord(uint32_t ulChunk, uint32_t ulOffset,
                                  std::span<const uint8_t> data) {
    std::vector<uint8_t> vec = Start(kFtData);
    Put32(vec, ulChunk);
    Put32(vec, ulOffset);
    Put32(vec, static_cast<uint32_t>(data.size()));
    // The checksum and n cover only the real data bytes, never the padding byte.
    Put32(vec, FtChecksum(data));
    vec.insert(vec.end(), data.begin(), data.end());
    // Padding keeps the record length even. A 5-byte chunk gives 22 + 5 + 1 = 28.
    if (data.size() % 2 != 0) vec.push_back(0);
    return Finish(std::move(vec));
}

std::vector<uint8_t> FtCloseRecord(const FtFileInfo& file, uint32_t ulSent, uint32_t ulTotal) {
    std::vector<uint8_t> vec = Start(kFtClose);
    PutFile(vec, file);
    Put32(vec, ulSent);
    Put32(vec, ulTotal);
    // The close record comes to 6 + 24 + 4 + 4 = 38 bytes.
    return Finish(std::move(vec));
}

std::vector<uint8_t> FtCodeRecord(uint32_t ulKind, uint32_t ulCode) {
    std::vector<uint8_t> vec = Start(ulKind);
    Put32(vec, ulCode);
    // The record is 10 bytes, the size of an error report.
    return Finish(std::move(vec));
}

std::vector<uint8_t> FtTelegram(uint8_t ucDestination, uint8_t ucSource, uint8_t ucSequence,
                                const std::vector<uint8_t>& record) {
    // The block length counts the block header as well as the record.
    const uint16_t usBlockLength = static_cast<uint16_t>(BLOCK_HEADER_SIZE + record.size());
    // The vector starts zero-filled, so every header byte not set below stays 0, including the
    // block's record size.
    std::vector<uint8_t> vec(TG_FIRST_BLOCK + BLOCK_HEADER_SIZE + record.size(), 0);
    vec[TG_DESTINATION] = ucDestination;
    vec[TG_SOURCE] = ucSource;
    vec[TG_SEQUENCE] = ucSequence;
    vec[TG_FIRST_BLOCK + BLOCK_TYPE] = kBlockTypeFileTransfer;
    TgPut16(&vec[TG_FIRST_BLOCK + BLOCK_LENGTH], usBlockLength);
    std::copy(record.begin(), record.end(), vec.begin() + TG_FIRST_BLOCK + BLOCK_HEADER_SIZE);
    return vec;
}

std::optional<FtRecord> FtReadRecord(std::span<const uint8_t> rec) {
    // Every kind is at least 10 bytes long, so kind and the value at offset 6 can be read before
    // the switch.
    if (rec.size() < kFtErrorLength) return std::nullopt;
    FtRecord record;
    record.ulKind = Get32(rec, 0);
    // This is the handshake value, the chunk number or the error code, depending on the kind.
    record.ulValue = Get32(rec, 6);
    switch (record.ulKind) {
        case kFtHandshake:
            if (rec.size() < kFtHandshakeLength) return std::nullopt;
            record.usSap = Get16(rec, 10);
            return record;
        case kFtHeader:
            if (rec.size() < kFtHeaderLength) return std::nullopt;
            record.file = GetFile(rec);
            return record;
        case kFtData: {
            if (rec.size() < kFtDataFixedLength) return std::nullopt;
            const uint32_t ulLength = Get32(rec, 14);
            // The size is at least 22 here, so the subtraction cannot wrap. n may fill the rest
            // exactly, so the padding byte need not be present.
            if (ulLength > rec.size() - kFtDataFixedLength) return std::nullopt;
            record.ulOffset = Get32(rec, 10);
            record.ulChecksum = Get32(rec, 18);
            // The span points into rec and stays valid only while the caller's record buffer
            // lives.
            record.data = rec.subspan(kFtDataFixedLength, ulLength);
            return record;
        }
        case kFtClose:
            if (rec.size() < kFtCloseLength) return std::nullopt;
            record.file = GetFile(rec);
            record.ulSent = Get32(rec, 30);
            record.ulTotal = Get32(rec, 34);
            return record;
        case kFtError:
            // An error report needs no further check; its code is already in ulValue.
            return record;
        default:
            // An unknown kind is refused like a short record.
            return std::nullopt;
    }
}
