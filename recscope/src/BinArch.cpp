/*
 * Opens an archive file, keeps its header and directory in one buffer read once by Open, and reads
 * records, logical record numbers and object slots from the file by position on each request. Open
 * must run first. Every header getter, the record count and the start seconds come from what it
 * read; before it, the buffer is all zeros. Physical record numbers pass through SeekRecord, which
 * bounds them before any read, and each read checks the byte count it got. GetRecordStatus and
 * GetLogRecTime turn a record's logical number into its status and its time for the reports.
 */
#include "BinArch.h"

#include <strings.h>

#include <cstdio>
#include <cstring>
#include <limits>

#include "kr/KrFormat.h"
#include "kr/KrThrow.h"

namespace {

// Indexed by the STATUS_ constants, so the order here must follow their values 0, 1 and 2.
constexpr const char* kStatusNames[] = {"empty", "valid", "invalid"};

// 64-bit arithmetic that wraps like the machine instead of being undefined: a damaged header may
// hold any interval.
int64_t WrapMulAdd(int64_t i64Base, int64_t i64Factor, int64_t i64Count) {
    // The sum and the product are taken in uint64_t, where overflow is defined modulo 2^64, and
    // the cast back gives the wrapped signed result.
    return static_cast<int64_t>(static_cast<uint64_t>(i64Base) +
                                static_cast<uint64_t>(i64Factor) * static_cast<uint64_t>(i64Count));
}

}  // namespace

// Until Open succeeds, the start seconds hold the current time. The buffer holds header and
// directory, kFirstRecordOffset bytes, value-initialized to zero.
BinArch::BinArch()
    : _i64StartSeconds(KrTime::GetCurrentUtcTime().GetJulianSeconds()),
      _pbHeader(std::make_unique<uint8_t[]>(binarch::kFirstRecordOffset)),
      _strFileName("") {}

void BinArch::Open(const char* pszFileName) {
    _strFileName = pszFileName;
    if (!_hFile.Open(_strFileName)) {
        std::fprintf(stderr, "Recscope: cannot open %s: %s\n", _strFileName.GetCharPtr(),
                     _hFile.GetOpenError().c_str());
        // The reason for the failed open goes to standard error; the thrown message holds only the
        // file name.
        KrThrow(KrString("Cannot open file ") + _strFileName);
    }
    // One read from offset 0 fills the whole buffer; a shorter read means the file ends inside
    // header or directory.
    if (_hFile.ReadAt(_pbHeader.get(), binarch::kFirstRecordOffset, 0) !=
        binarch::kFirstRecordOffset) {
        throw KrError("ReadFile failed");
    }
    // The version is checked before anything else in the header is trusted.
    if (GetFileVersion() != GetExpectedVersion()) {
        KrString strMsg("incompatible version in archive file: ");
        strMsg += KrFormatString("expected:%ld ", static_cast<long>(GetExpectedVersion()));
        strMsg += KrFormatString("found:%ld ", static_cast<long>(GetFileVersion()));
        throw KrError(strMsg);
    }
    // From here on, record times count from the header's start time, not from the time of
    // construction.
    _i64StartSeconds = GetStartTime().GetJulianSeconds();
    int64_t i64Size = _hFile.GetSize();
    if (i64Size < 0) KrThrow("Cannot read file size of archive file ");
    // Truncating division: an incomplete record at the end is not counted, a file that ends
    // inside the directory (only possible if it shrank since the read) counts none.
    _i64ActNumRecords = (i64Size - binarch::kFirstRecordOffset) / binarch::kRecordSize;
}

int64_t BinArch::SeekRecord(int64_t i64PhysRecNo) const {
    // The largest p for which kFirstRecordOffset + p * kRecordSize still fits in int64_t; a larger
    // number, or a negative one, is refused before any position is computed.
    constexpr int64_t i64MaxRecNo =
        (std::numeric_limits<int64_t>::max() - binarch::kFirstRecordOffset) / binarch::kRecordSize;
    if (i64PhysRecNo < 0 || i64PhysRecNo > i64MaxRecNo) {
        KrThrow(KrFormatString("Cannot move file pointer to phys recno %I64d", i64PhysRecNo));
    }
    return binarch::RecordOffset(i64PhysRecNo);
}

void BinArch::ReadRecord(int64_t i64PhysRecNo, uint8_t* pbRecord) const {
    int64_t i64Pos = SeekRecord(i64PhysRecNo);
    if (_hFile.ReadAt(pbRecord, binarch::kRecordSize, i64Pos) != binarch::kRecordSize) {
        KrThrow("BinArch::ReadRecord: ReadFile failed");
    }
}

int64_t BinArch::ReadLogRecNo(int64_t i64PhysRecNo) const {
    // Only the leading logical record number is read, not the whole record.
    uint8_t ab[binarch::kLogRecNoSize];
    if (_hFile.ReadAt(ab, sizeof ab, SeekRecord(i64PhysRecNo)) != binarch::kLogRecNoSize) {
        KrThrow("BinArch::ReadLogRecNo: ReadFile failed");
    }
    return binarch::LoadLe<int64_t>(ab);
}

void BinArch::ReadValue(int64_t i64PhysRecNo, int32_t lObjNo, uint8_t* pbSlot) const {
    // The record number is checked first, so a bad record is reported even when the object number
    // is bad too.
    int64_t i64Pos = SeekRecord(i64PhysRecNo);
    if (lObjNo < 0 || lObjNo >= binarch::kObjectCount) {
        KrThrow(
            KrFormatString("Cannot move file pointer to obj in phys. record %I64d", i64PhysRecNo));
    }
    if (_hFile.ReadAt(pbSlot, binarch::kSlotSize, i64Pos + binarch::SlotOffset(lObjNo)) !=
        binarch::kSlotSize) {
        KrThrow("BinArch::ReadValue failed");
    }
}

int32_t BinArch::FindObject(const char* pszPointId) const {
    size_t stLen = std::strlen(pszPointId);
    for (int32_t lObjNo = 0; lObjNo < binarch::kObjectCount; ++lObjNo) {
        const char* pszEntry = GetPointId(lObjNo);
        // strnlen stops at kPointIdSize, so an entry that fills all its bytes without a terminator
        // is measured and compared only inside the entry. Equal lengths are required, so a text
        // that is a prefix of an entry, or longer than it, does not match.
        if (strnlen(pszEntry, binarch::kPointIdSize) == stLen &&
            strncasecmp(pszEntry, pszPointId, stLen) == 0) {
            return lObjNo;
        }
    }
    // Callers take 0 as "not found".
    return 0;
}

double BinArch::GetValue(int32_t lObjNo, const uint8_t* pbSlot) const {
    // Each format reads the first 4 slot bytes little-endian; for example, a slot of all one bits
    // gives 4294967295 as unsigned and -1 as long.
    switch (GetValueFormat(lObjNo)) {
        case binarch::kFormatLong:
        case binarch::kFormatLong3:
        case binarch::kFormatLong4:
            return binarch::LoadLe<int32_t>(pbSlot);
        case binarch::kFormatFloat:
            return binarch::LoadLe<float>(pbSlot);
        case binarch::kFormatUnsigned:
            return binarch::LoadLe<uint32_t>(pbSlot);
        default:
            return 0;
    }
}

int32_t BinArch::GetRecordStatus(int64_t i64LogRecNo, int64_t i64PhysRecNo) const {
    // The empty marker is checked first, so an empty record is never judged by its slot.
    if (i64LogRecNo == binarch::kEmptyLogRecNo) return STATUS_EMPTY;
    // A ring without slots (damaged header) can hold no record validly.
    int64_t i64Max = GetMaxRecords();
    if (i64Max <= 0) return STATUS_INVALID;
    // A record is valid only in the slot its number maps to. With 10 slots, logical 12 belongs at
    // physical 2, while logical 5 found at physical 7 is invalid. A negative number other than the
    // empty marker leaves a negative remainder and is never valid.
    return i64LogRecNo % i64Max == i64PhysRecNo ? STATUS_VALID : STATUS_INVALID;
}

const char* BinArch::GetStatusName(int32_t lStatus) {
    // Any other status gets an empty name instead of reading past the table.
    if (lStatus < STATUS_EMPTY || lStatus > STATUS_INVALID) return "";
    return kStatusNames[lStatus];
}

int32_t BinArch::GetFileVersion() const {
    return binarch::LoadLe<int32_t>(_pbHeader.get() + binarch::kHeaderOffsetVersion);
}

int64_t BinArch::GetSampleInterval() const {
    return binarch::LoadLe<int64_t>(_pbHeader.get() + binarch::kHeaderOffsetInterval);
}

int64_t BinArch::GetMaxRecords() const {
    return binarch::LoadLe<int64_t>(_pbHeader.get() + binarch::kHeaderOffsetMaxRecords);
}

KrTime BinArch::GetStartTime() const { return KrTime(binarch::LoadStartTime(_pbHeader.get())); }

KrTime BinArch::GetLogRecTime(int64_t i64LogRecNo) const {
    // For example, start 00:00:00, interval 60 and L = 12 give 00:12:00; the empty marker -1 gives
    // one interval before the start.
    return KrTime().FromJulianSeconds(
        WrapMulAdd(_i64StartSeconds, GetSampleInterval(), i64LogRecNo));
}

const char* BinArch::GetPointId(int32_t lObjNo) const {
    // Points into the buffer. The id may not end within the entry, so readers bound it by
    // kPointIdSize.
    return reinterpret_cast<const char*>(_pbHeader.get() + binarch::DirEntryOffset(lObjNo));
}

uint32_t BinArch::GetValueFormat(int32_t lObjNo) const {
    return binarch::LoadLe<uint32_t>(_pbHeader.get() + binarch::DirEntryOffset(lObjNo) +
                                     binarch::kEntryOffsetValueFormat);
}

bool BinArch::IsObjectInUse(int32_t lObjNo) const {
    // An entry counts as used when it has a format or a point id, so an entry with a format but no
    // id, or with an id and format 0, is still listed.
    return GetValueFormat(lObjNo) != 0 || GetPointId(lObjNo)[0] != '\0';
}
