// Entries for an archive table: read from text lines, or made by a generator from a description
// of points, time span, change rate, stop records and undefined status.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <string>

namespace archwrite {

struct Entry {
    std::string pointId;
    std::string time;  // "YYYYMMDDhhmmss"
    double value = 0.0;
    long status = 0;
};

// Takes each entry in the order it is to be appended; false stops the producer.
using EntrySink = std::function<bool(const Entry&)>;

// Lines "POINTID TAB TIME TAB VAL TAB STS"; STS may be left out (0). Empty lines and lines
// starting with '#' are skipped. The time is written as given, so damaged stamps can be made.
// False with the line number in problem on a malformed line.
bool ReadEntryLines(std::istream& in, const EntrySink& sink, std::string& problem);

struct GeneratorSpec {
    uint32_t points = 10;         // ids P0001, P0002, ...
    uint32_t start = 1262304000;  // PC time of the first entry (2010-01-01 00:00:00)
    uint64_t span = 0;            // seconds; 0: limited by rows only
    uint64_t rows = 0;            // entries; 0: limited by span only
    uint32_t every = 60;          // mean seconds between two entries of one point
    uint32_t stopEvery = 0;       // each point's n-th, 2n-th, ... entry is a stop record
    uint32_t undefinedEvery = 0;  // each point's n-th, 2n-th, ... entry has status 17
    uint32_t seed = 1;
};

// Entries of all points in time order: each point's gaps are drawn between 1 and 2 × every − 1
// seconds, its values walk by up to ±1 from 100 in steps of 0.0001.
void GenerateEntries(const GeneratorSpec& generator, const EntrySink& sink);

// "YYYYMMDDhhmmss" of a PC time (UTC breakdown, no time-zone shift).
std::string ArchiveTimeText(uint32_t pcTime);

}  // namespace archwrite
