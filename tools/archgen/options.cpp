/*
 * Turns archgen's arguments into an Options. The first argument is the archive path, and after it
 * options come strictly as name and value pairs, each handed to Apply, which parses the value into
 * the ArchivePlan. Parsing stops at the first error, whose text is kept in Options::error. --raw
 * changes an object already given with --object, so it must come after that option. --empty and
 * --logrec fill the same override map, and the last option given for a record wins.
 */
#include "options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>

namespace archgen {

// Printed for --help and after every command-line error.
const char kUsage[] =
    "usage: archgen <file> [options]\n"
    "       archgen --help\n"
    "Writes a binary archive file; the record area is written sparsely.\n"
    "  --version N             file version in the header (default 1)\n"
    "  --interval SECONDS      sample interval (default 60; any number, for damaged headers)\n"
    "  --max-records N         number of ring slots (default 100; likewise)\n"
    "  --start \"YYYY-MM-DD hh:mm:ss[.ttt]\"\n"
    "                          archive start time, UTC (default 2010-01-01 00:00:00)\n"
    "  --samples N             samples written: logical records 0..N-1, wrapping the ring\n"
    "  --records N             physical records in the file (default: filled slots)\n"
    "  --object N,POINTID,FORMAT[,START[,STEP[,STATUS]]]\n"
    "                          object N (1..65535) with FORMAT long, float, long3, long4,\n"
    "                          unsigned or a number; logical record L holds START + STEP * L\n"
    "  --raw N,BITS            object N holds the 32 bits BITS in every record\n"
    "  --empty P               physical record P is an empty slot (-1)\n"
    "  --logrec P=L            physical record P holds logical record number L\n"
    "  --size BYTES            cut or extend the file to BYTES at the end\n";

namespace {

// The copy supplies the terminating zero strtoll needs. Base 0 accepts 0x hex and leading-zero
// octal, so "010" is 8. Empty text, trailing characters and values out of long long range are
// rejected.
bool ParseInt(std::string_view text, int64_t& value) {
    std::string s(text);
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long long n = std::strtoll(s.c_str(), &end, 0);
    if (errno != 0 || *end != '\0') return false;
    value = n;
    return true;
}

// Only requires strtod to read the whole text. errno is not checked, so words such as "inf" and
// "nan" pass as well.
bool ParseDouble(std::string_view text, double& value) {
    std::string s(text);
    if (s.empty()) return false;
    char* end = nullptr;
    value = std::strtod(s.c_str(), &end);
    return *end == '\0';
}

// Always returns at least one part, and empty parts are kept: "a,,b" gives "a", "", "b", and ""
// gives one empty part.
std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (size_t pos = 0;;) {
        size_t next = text.find(separator, pos);
        parts.push_back(text.substr(pos, next - pos));
        if (next == std::string_view::npos) return parts;
        pos = next + 1;
    }
}

bool ParseFormat(std::string_view text, uint32_t& format) {
    static constexpr struct {
        std::string_view name;
        uint32_t code;
    } kNames[] = {{"long", binarch::kFormatLong},
                  {"float", binarch::kFormatFloat},
                  {"long3", binarch::kFormatLong3},
                  {"long4", binarch::kFormatLong4},
                  {"unsigned", binarch::kFormatUnsigned}};
    for (const auto& entry : kNames) {
        if (text == entry.name) {
            format = entry.code;
            return true;
        }
    }
    int64_t n;
    // Any other text must be a number from 0 to 0xFFFFFFFF, which allows format codes that have no
    // name.
    if (!ParseInt(text, n) || n < 0 || n > std::numeric_limits<uint32_t>::max()) return false;
    format = static_cast<uint32_t>(n);
    return true;
}

bool ParseObjectNumber(std::string_view text, int64_t& number) {
    // The upper bound is exclusive, so the highest number accepted is binarch::kObjectCount - 1.
    return ParseInt(text, number) && number >= 1 && number < binarch::kObjectCount;
}

std::string ParseObject(std::string_view text, ArchivePlan& plan) {
    auto parts = Split(text, ',');
    ObjectPlan object;
    if (parts.size() < 3 || parts.size() > 6)
        return "--object needs N,POINTID,FORMAT[,START[,STEP[,STATUS]]]";
    if (!ParseObjectNumber(parts[0], object.number)) return "object number must be 1..65535";
    // The length must stay below kPointIdSize, which leaves room for the terminating zero in the
    // directory entry.
    if (parts[1].size() >= binarch::kPointIdSize) return "point id longer than 22 characters";
    object.pointId = parts[1];
    if (!ParseFormat(parts[2], object.valueFormat)) return "unknown value format";
    if (parts.size() > 3 && !ParseDouble(parts[3], object.start)) return "bad start value";
    if (parts.size() > 4 && !ParseDouble(parts[4], object.step)) return "bad step value";
    int64_t status = 0;
    // STATUS is optional and defaults to 0; when given it must fit in the 16-bit status field.
    if (parts.size() > 5 && (!ParseInt(parts[5], status) || status < 0 || status > 0xFFFF)) {
        return "status must be 0..65535";
    }
    object.status = static_cast<uint16_t>(status);
    // The duplicate check runs only after every field has parsed, so a malformed repeat reports
    // its own error first.
    for (const ObjectPlan& other : plan.objects) {
        if (other.number == object.number) return "object given twice";
    }
    plan.objects.push_back(object);
    return "";
}

std::string ParseRaw(std::string_view text, ArchivePlan& plan) {
    auto parts = Split(text, ',');
    int64_t number, bits;
    // BITS goes through ParseInt, so "0xFFFFFFFF" works. Giving --raw twice for one object keeps
    // the last value.
    if (parts.size() != 2 || !ParseObjectNumber(parts[0], number) || !ParseInt(parts[1], bits) ||
        bits < 0 || bits > std::numeric_limits<uint32_t>::max()) {
        return "--raw needs N,BITS with a 32-bit BITS";
    }
    for (ObjectPlan& object : plan.objects) {
        if (object.number == number) {
            object.rawBits = static_cast<uint32_t>(bits);
            return "";
        }
    }
    return "--raw names an object not given with --object";
}

std::string ParseStart(std::string_view text, SYSTEMTIME& st) {
    int y, mo, d, h = 0, mi = 0, s = 0, ms = 0, used = 0;
    std::string str(text);
    // Each %n stores the characters read so far. With ".123" present, used ends up after the
    // milliseconds. Without it, used stays after the seconds and n is 6, so "2010-11-02 13:49:37"
    // has n 6 and used 19.
    int n = std::sscanf(str.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n.%3d%n", &y, &mo, &d, &h, &mi, &s,
                        &used, &ms, &used);
    // Comparing used with the full length rejects trailing text, including a "." not followed by
    // digits.
    if (n < 6 || static_cast<size_t>(used) != str.size())
        return "start time must be YYYY-MM-DD hh:mm:ss";
    if (y < 1601 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59) {
        return "start time out of range";
    }
    // The fields follow SYSTEMTIME order: year, month, weekday, day, hour, minute, second,
    // milliseconds. The weekday is computed here from the date.
    st = SYSTEMTIME{static_cast<uint16_t>(y), static_cast<uint16_t>(mo), DayOfWeek(y, mo, d),
                    static_cast<uint16_t>(d), static_cast<uint16_t>(h),  static_cast<uint16_t>(mi),
                    static_cast<uint16_t>(s), static_cast<uint16_t>(ms)};
    return "";
}

std::string ParseLogRec(std::string_view text, ArchivePlan& plan) {
    auto parts = Split(text, '=');
    int64_t p, l;
    // L may be any number, including the empty marker. "3=4=5" splits into three parts and is
    // rejected.
    if (parts.size() != 2 || !ParseInt(parts[0], p) || !ParseInt(parts[1], l) || p < 0) {
        return "--logrec needs P=L with P >= 0";
    }
    plan.logRecNoOverrides[p] = l;
    return "";
}

// Applies one option with its value; returns what is wrong, or "".
std::string Apply(std::string_view option, std::string_view value, ArchivePlan& plan) {
    int64_t n = 0;
    // Parses the value into n and requires at least minimum.
    auto count = [&](int64_t minimum) { return ParseInt(value, n) && n >= minimum; };
    if (option == "--version") {
        if (!ParseInt(value, n) || n < INT32_MIN || n > INT32_MAX) return "bad version";
        plan.version = static_cast<int32_t>(n);
    } else if (option == "--interval") {
        // Zero and negative values are allowed: they make damaged headers.
        if (!ParseInt(value, plan.interval)) return "bad interval";
    } else if (option == "--max-records") {
        // --max-records takes any number, like --interval. A value of zero or less yields no
        // physical records unless --records sets them.
        if (!ParseInt(value, plan.maxRecords)) return "bad max-records";
    } else if (option == "--samples") {
        if (!count(0)) return "samples must not be negative";
        plan.samples = n;
    } else if (option == "--records") {
        if (!count(0)) return "records must not be negative";
        plan.records = n;
    } else if (option == "--size") {
        if (!count(0)) return "size must not be negative";
        plan.fileSize = n;
    } else if (option == "--empty") {
        if (!count(0)) return "--empty needs a physical record number";
        // This is the same as --logrec with the empty marker, and it replaces any earlier override
        // for the same record.
        plan.logRecNoOverrides[n] = binarch::kEmptyLogRecNo;
    } else if (option == "--start") {
        return ParseStart(value, plan.start);
    } else if (option == "--object") {
        return ParseObject(value, plan);
    } else if (option == "--raw") {
        return ParseRaw(value, plan);
    } else if (option == "--logrec") {
        return ParseLogRec(value, plan);
    } else {
        return "unknown option " + std::string(option);
    }
    return "";
}

}  // namespace

Options ParseOptions(std::span<const char* const> args) {
    Options options;
    // A first argument starting with "-" cannot be the file, so an option given first is reported
    // as a missing file.
    if (args.empty() || std::string_view(args[0]).starts_with("-")) {
        options.error = "missing archive file";
        return options;
    }
    options.path = args[0];
    // Options are consumed two at a time, and the loop ends as soon as one sets an error.
    for (size_t i = 1; i < args.size() && options.error.empty(); i += 2) {
        if (i + 1 >= args.size()) {
            options.error = std::string(args[i]) + " needs a value";
        } else {
            options.error = Apply(args[i], args[i + 1], options.plan);
        }
    }
    return options;
}

}  // namespace archgen
