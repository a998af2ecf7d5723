// The summary, the object list and the time slice.
#include <cinttypes>
#include <cstdio>
#include <vector>

#include "BinArch.h"

// Shared guard of the record reports; it prints the message itself, so callers just return.
bool BinArch::CheckRecordsAvailable() const {
    if (_i64ActNumRecords > 0) return true;
    std::printf("no records available\n");
    return false;
}

void BinArch::PrintInfo() const {
    std::printf("File:                   %s\n", _strFileName.GetCharPtr());
    std::printf("file version:           %d\n", GetFileVersion());
    // Only the low 32 bits of the interval are shown: an interval of 2^32 + 60 prints as 60.
    std::printf("sample interval:        %d seconds\n", static_cast<int32_t>(GetSampleInterval()));
    std::printf("act. number of records: %" PRId64 "\n", _i64ActNumRecords);
    std::printf("max. number of records: %" PRId64 "\n", GetMaxRecords());
    std::printf("original start time:    %s (YYYY-MM-DD hh:mm:ss)\n",
                GetStartTime().AsFormatedString(TIME_PATTERN).GetCharPtr());
    std::printf(
        "                        this is the time when archiving with this file was initially "
        "started,\n");
    std::printf(
        "                        not the time of the first record if the ringbuffer function has "
        "already overwritten older records!\n");
    std::printf("\n");
}

void BinArch::PrintObjectList() const {
    std::printf("ObjNum\tPointId\tValueFormat\n");
    // Entry 0 is skipped; entries 1 up to kObjectCount - 1 are listed when in use.
    for (int32_t lObjNo = 1; lObjNo < binarch::kObjectCount; ++lObjNo) {
        if (!IsObjectInUse(lObjNo)) continue;
        // %.*s with kPointIdSize stops at the entry's end even when its id has no terminator.
        std::printf("%d\t\"%.*s\"\t%8.8x\n", lObjNo, static_cast<int>(binarch::kPointIdSize),
                    GetPointId(lObjNo), GetValueFormat(lObjNo));
    }
    std::printf("\n");
}

void BinArch::PrintTimeSlice(const KrTime& time) const {
    if (!CheckRecordsAvailable()) return;
    int64_t i64Interval = GetSampleInterval();
    int64_t i64Max = GetMaxRecords();
    // Seconds since the header's start time, the same origin GetLogRecTime counts from.
    int64_t i64Seconds = time.GetJulianSeconds() - _i64StartSeconds;
    // A time before the archive start, a header without a usable interval or ring size, and a
    // slot behind the last record in the file have no record: the directory and the space past
    // the end of the file are never read as one.
    int64_t i64PhysRecNo = -1;
    if (i64Seconds >= 0 && i64Interval > 0 && i64Max > 0) {
        // The slot is the number of whole intervals since the start, modulo the ring size. With
        // 100 slots, a 60-second interval and 7230 seconds after the start, that is 120 intervals
        // and slot 20.
        i64PhysRecNo = i64Seconds / i64Interval % i64Max;
    }
    // A slot inside the ring but past the file's complete records is refused as well.
    if (i64PhysRecNo < 0 || i64PhysRecNo >= _i64ActNumRecords) {
        std::printf("no records available\n");
        return;
    }
    std::vector<uint8_t> abRecord(binarch::kRecordSize);
    ReadRecord(i64PhysRecNo, abRecord.data());
    // The slot may hold another logical number than the requested time maps to, so the time
    // printed is that of the number found; for example, midnight maps to slot 0, which now holds
    // logical 100.
    int64_t i64Found = binarch::LoadLe<int64_t>(abRecord.data());
    std::printf("Time found: %s\n",
                GetLogRecTime(i64Found).AsFormatedString(TIME_PATTERN).GetCharPtr());
    std::printf("ObjNum\tPointId\tValueFormat\tValue\tStatus\n");
    for (int32_t lObjNo = 1; lObjNo < binarch::kObjectCount; ++lObjNo) {
        if (!IsObjectInUse(lObjNo)) continue;
        // Slots are taken from the record already in memory, not read from the file one by one.
        const uint8_t* pbSlot = abRecord.data() + binarch::SlotOffset(lObjNo);
        std::printf("%d\t\"%.*s\"\t%8.8x\t%f\t%d\n", lObjNo,
                    static_cast<int>(binarch::kPointIdSize), GetPointId(lObjNo),
                    GetValueFormat(lObjNo), GetValue(lObjNo, pbSlot),
                    binarch::LoadLe<uint16_t>(pbSlot + binarch::kSlotOffsetStatus));
    }
    std::printf("\n");
}
