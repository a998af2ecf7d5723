/*
 * Produces archive entries in two ways and passes each one to a caller's sink. ReadEntryLines
 * splits tab-separated lines, checks field counts, widths and numbers, and reports the first bad
 * line by its number. GenerateEntries keeps each point's next due time in a min-heap ordered by
 * time and then by point, so entries come out in time order with ties going to the lower point.
 * Each point's value is a random walk kept in integer ten-thousandths. A sink that returns false
 * ends either producer at once.
 */
#include "archive_entries.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <queue>
#include <random>
#include <vector>

#include "ArchiveLayout.h"

namespace archwrite {

namespace {

// The empty check is needed because strtod on "" leaves end at the terminator and would pass;
// isfinite rejects "inf" and "nan", which strtod accepts.
bool ParseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return *end == '\0' && std::isfinite(value);
}

// Always returns at least one field and keeps empty ones: "a\t\tb" gives three fields, and a
// trailing tab gives an empty last field.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    size_t pos = 0;
    for (;;) {
        const size_t tab = line.find('\t', pos);
        fields.push_back(
            line.substr(pos, tab == std::string::npos ? std::string::npos : tab - pos));
        if (tab == std::string::npos) return fields;
        pos = tab + 1;
    }
}

bool ParseEntryLine(const std::string& line, Entry& entry, std::string& problem) {
    const std::vector<std::string> fields = SplitTabs(line);
    if (fields.size() < 3 || fields.size() > 4) {
        problem = "expected POINTID, TIME, VAL and optionally STS separated by tabs";
        return false;
    }
    // Widths come from the archive layout, so a longer text would not fit its character column.
    if (fields[0].size() > archive::kPointIdWidth || fields[1].size() > archive::kTimeWidth) {
        problem = "point id longer than 22 or time longer than 14 characters";
        return false;
    }
    double status = 0.0;
    if (!ParseNumber(fields[2], entry.value) ||
        (fields.size() == 4 && (!ParseNumber(fields[3], status) || status != std::floor(status)))) {
        problem = "VAL and STS must be numbers (STS whole)";
        return false;
    }
    entry.pointId = fields[0];
    entry.time = fields[1];
    entry.status = static_cast<long>(status);
    return true;
}

}  // namespace

bool ReadEntryLines(std::istream& in, const EntrySink& sink, std::string& problem) {
    std::string line;
    Entry entry;
    // The line number counts every physical line, including skipped blank and comment lines, so
    // the reported number matches the input.
    for (size_t number = 1; std::getline(in, line); ++number) {
        // Strips the CR of CRLF input so the last field still parses as a number.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (!ParseEntryLine(line, entry, problem)) {
            problem = "line " + std::to_string(number) + ": " + problem;
            return false;
        }
        // A sink refusing an entry is not a parse error; the caller learns of it through its own
        // sink.
        if (!sink(entry)) return true;
    }
    return true;
}

std::string ArchiveTimeText(uint32_t pcTime) {
    const time_t time = static_cast<time_t>(pcTime);
    struct tm parts = {};
    // gmtime_r breaks the time down as UTC, so the text does not depend on the local time zone.
    gmtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d%H%M%S", &parts);
    return text;
}

void GenerateEntries(const GeneratorSpec& generator, const EntrySink& sink) {
    std::mt19937 random(generator.seed);
    // Gaps are uniform over 1 to 2 × every − 1, which averages to every: every 60 gives 1 to 119
    // seconds, and every 1 gives a fixed gap of 1.
    const uint32_t maxGap = generator.every > 1 ? 2 * generator.every - 1 : 1;
    std::uniform_int_distribution<uint32_t> gap(1, maxGap);
    std::uniform_int_distribution<int> step(-10000, 10000);

    struct Due {
        uint64_t time;
        uint32_t point;
        bool operator>(const Due& other) const {
            return time != other.time ? time > other.time : point > other.point;
        }
    };
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> due;
    // Values start at 1,000,000 ten-thousandths (100.0); integer steps of up to ±10000 (±1.0)
    // avoid accumulating floating-point error.
    std::vector<int64_t> tenThousandths(generator.points, 100 * 10000);
    std::vector<uint64_t> counts(generator.points, 0);
    for (uint32_t point = 0; point < generator.points; ++point) {
        // Subtracting 1 lets a point's first entry fall on start itself when its first gap is 1.
        due.push({generator.start + uint64_t{gap(random)} - 1, point});
    }
    // A span of 0 leaves end unbounded, so only rows or the 32-bit time limit ends the run.
    const uint64_t end =
        generator.span == 0 ? UINT64_MAX : uint64_t{generator.start} + generator.span;
    char pointId[16];
    Entry entry;
    for (uint64_t written = 0; !due.empty() && (generator.rows == 0 || written < generator.rows);
         ++written) {
        const Due next = due.top();
        due.pop();
        // The heap top is the earliest due time, so once it is past end or beyond 32-bit PC time
        // every other point is too and the whole loop stops.
        if (next.time >= end || next.time > UINT32_MAX) break;
        // The count is incremented before the modulo tests: stopEvery 3 marks each point's 3rd,
        // 6th, ... entry, and 0 turns the marker off.
        const uint64_t count = ++counts[next.point];
        // The walk advances on stop records too, so the value after a stop record continues from
        // the hidden step.
        tenThousandths[next.point] += step(random);
        // Ids are 1-based with four digits, P0001 for point 0.
        std::snprintf(pointId, sizeof pointId, "P%04u", next.point + 1);
        entry.pointId = pointId;
        entry.time = ArchiveTimeText(static_cast<uint32_t>(next.time));
        entry.value = generator.stopEvery != 0 && count % generator.stopEvery == 0
                          ? archive::kStopMarker
                          : static_cast<double>(tenThousandths[next.point]) / 10000.0;
        entry.status = generator.undefinedEvery != 0 && count % generator.undefinedEvery == 0
                           ? archive::kStatusUndefined
                           : 0;
        if (!sink(entry)) return;
        // The point is pushed back only after its entry was accepted, with a fresh gap after the
        // time just written.
        due.push({next.time + gap(random), next.point});
    }
}

}  // namespace archwrite
