// What archgen writes: the header fields, the objects with their value patterns, and how far the
// writer has filled (and wrapped) the ring, with deliberate damage for tests.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "binarch/archive_format.h"
#include "platform/win_types.h"

namespace archgen {

struct ObjectPlan {
    int64_t number = 0;
    std::string pointId;
    uint32_t valueFormat = 0;
    // The value of logical record L is start + step * L, stored in the object's value format.
    double start = 0;
    double step = 0;
    uint16_t status = 0;
    // When set, these 32 bits are stored in every record instead of the pattern.
    std::optional<uint32_t> rawBits;
};

struct ArchivePlan {
    int32_t version = binarch::kFileVersion;
    int64_t interval = 60;
    int64_t maxRecords = 100;
    SYSTEMTIME start{2010, 1, 5, 1, 0, 0, 0, 0};
    // Samples written so far: logical records 0 to samples - 1, the newest ones left in the ring.
    int64_t samples = 0;
    // Physical records in the file; by default as many as the samples filled, at most maxRecords.
    std::optional<int64_t> records;
    // Logical numbers forced into single physical records (-1 leaves a record empty).
    std::map<int64_t, int64_t> logRecNoOverrides;
    // Final file size, cutting or extending what the records give.
    std::optional<int64_t> fileSize;
    std::vector<ObjectPlan> objects;

    int64_t PhysicalRecords() const;
    // The logical record number that physical record p holds.
    int64_t LogRecNoAt(int64_t nPhysRecNo) const;
};

// The 4 bytes stored as the value of an object in logical record L.
uint32_t ValueBits(const ObjectPlan& object, int64_t nLogRecNo);

// Day of week (0 = Sunday) of a calendar date, as SYSTEMTIME carries it.
uint16_t DayOfWeek(int nYear, int nMonth, int nDay);

}  // namespace archgen
