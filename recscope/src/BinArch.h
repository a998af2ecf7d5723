// BinArch: reader of binary archive files (layout in binarch/archive_format.h) and the reports
// the inspector prints from them.
//
// Errors are thrown as KrError (KrFixString<255>) carrying the message; those marked "KrThrow"
// below alert the user first. Every read checks the bytes delivered: a file that ends inside
// the header and directory, or a record that cannot be read in full, is an error, never a
// report of leftover buffer contents.
#pragma once

#include <cstdint>
#include <memory>

#include "ArchiveFile.h"
#include "binarch/archive_format.h"
#include "kr/KrString.h"
#include "kr/KrTime.h"

class BinArch {
public:
    // A run of consecutive physical records that hold consecutive logical record numbers of one
    // record status.
    struct Interval {
        int64_t LogStart;
        int64_t LogEnd;
        int64_t PhysStart;
        int64_t PhysEnd;
        int32_t Status;
    };

    // The pattern of every time in the reports and of the time requested on the command line.
    static constexpr char TIME_PATTERN[] = "YYYY-MM-DD hh:mm:ss";

    // Record status of a physical record.
    static constexpr int32_t STATUS_EMPTY = 0;
    static constexpr int32_t STATUS_VALID = 1;
    static constexpr int32_t STATUS_INVALID = 2;

    BinArch();
    BinArch(const BinArch&) = delete;
    BinArch& operator=(const BinArch&) = delete;

    // Opens the file, reads header and directory and counts the complete records.
    // Errors: "Cannot open file <name>" (KrThrow), "ReadFile failed" when header and directory
    // cannot be read in full, "incompatible version in archive file: expected:1 found:<v> ",
    // "Cannot read file size of archive file " (KrThrow).
    void Open(const char* pszFileName);

    static int32_t GetExpectedVersion() { return binarch::kFileVersion; }

    // File position of physical record p. A position no file can have is raised as
    // "Cannot move file pointer to phys recno <p>" (KrThrow).
    int64_t SeekRecord(int64_t i64PhysRecNo) const;
    // Reads record p, binarch::kRecordSize bytes, into pbRecord.
    // "BinArch::ReadRecord: ReadFile failed" (KrThrow) when it cannot be read in full.
    void ReadRecord(int64_t i64PhysRecNo, uint8_t* pbRecord) const;
    // "BinArch::ReadLogRecNo: ReadFile failed" (KrThrow) when it cannot be read in full.
    int64_t ReadLogRecNo(int64_t i64PhysRecNo) const;
    // Reads the 6-byte slot of object n in record p. "Cannot move file pointer to obj in phys.
    // record <p>" or "BinArch::ReadValue failed" (KrThrow).
    void ReadValue(int64_t i64PhysRecNo, int32_t lObjNo, uint8_t* pbSlot) const;

    // Number of the first directory entry whose point id equals the text, ignoring case; 0 when
    // none does (entry 0 is never an object).
    int32_t FindObject(const char* pszPointId) const;
    // The value in the first 4 bytes of a slot, read by object n's value format; 0 for an
    // unknown format.
    double GetValue(int32_t lObjNo, const uint8_t* pbSlot) const;
    int32_t GetRecordStatus(int64_t i64LogRecNo, int64_t i64PhysRecNo) const;
    static const char* GetStatusName(int32_t lStatus);

    // The reports, written to standard output.
    void PrintInfo() const;
    void PrintObjectList() const;
    void PrintRecordList() const;
    void PrintObjectHistory(const char* pszPointId) const;
    void PrintTimeSlice(const KrTime& time) const;

    int32_t GetFileVersion() const;
    int64_t GetSampleInterval() const;
    int64_t GetMaxRecords() const;
    KrTime GetStartTime() const;
    int64_t GetActNumRecords() const { return _i64ActNumRecords; }
    // The time of logical record L: start seconds + sample interval * L.
    KrTime GetLogRecTime(int64_t i64LogRecNo) const;

private:
    // Directory entry n: its point id (not necessarily terminated within the entry) and format.
    const char* GetPointId(int32_t lObjNo) const;
    uint32_t GetValueFormat(int32_t lObjNo) const;
    bool IsObjectInUse(int32_t lObjNo) const;
    // Prints "no records available\n" and returns false when the file holds no record.
    bool CheckRecordsAvailable() const;

    ArchiveFile _hFile;
    int64_t _i64ActNumRecords = 0;
    int64_t _i64StartSeconds;
    // Header and directory as read from the file; owned, binarch::kFirstRecordOffset bytes.
    std::unique_ptr<uint8_t[]> _pbHeader;
    KrString _strFileName;
};
