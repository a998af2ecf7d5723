// Objects and the driver messages the operator sends.
#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <thread>

#include "cli/cli.h"
#include "wire/protocol.h"

namespace nexa::cli {
namespace {

// Driver message types. 127 also ends a DosvConnectDrv station list (kStationListEnd) and fills
// the high half of the time message's W2 (kAutomatic).
constexpr uint32_t kMsgTime = 1;
constexpr uint32_t kMsgSetValue = 14;
constexpr uint32_t kMsgInterrogation = 17;
constexpr uint32_t kMsgStop = 127;
constexpr uint16_t kAutomatic = 127;
constexpr uint16_t kStationListEnd = 127;

// The type goes in the low 16 bits and the parameter in the high 16, and parameter bits above 16
// are lost: Kind(14, 10) is 0x000A000E.
uint32_t Kind(uint32_t type, uint32_t parameter) { return type | parameter << 16; }

// The objects from..to, page by page.
int ForEachObject(uint16_t from, uint16_t to, const std::function<void(const op::ObjectRow&)>& f) {
    // next is 32-bit so that after object 65535 it becomes 65536 and ends the loop; a 16-bit
    // counter would wrap to 0 and start over. An empty page ends the walk, and a row past to
    // returns. An error returns at once, after f has already seen the earlier rows.
    uint32_t next = from;
    while (next <= to) {
        std::vector<op::ObjectRow> rows;
        int result = op::ListObjects(static_cast<uint16_t>(next), kObjectPage, rows);
        if (result != 0) return result;
        if (rows.empty()) break;
        for (const op::ObjectRow& row : rows) {
            if (row.number > to) return 0;
            f(row);
        }
        next = rows.back().number + 1u;
    }
    return 0;
}

void PrintObject(const op::ObjectRow& row) {
    std::string station = row.station < 0 ? "-" : std::to_string(row.station);
    std::printf("%5u  %-20s %4u %4s  %-24s 0x%08x  %s\n", row.number, row.pointId.c_str(), row.type,
                station.c_str(), FormatValue(row).c_str(), row.status,
                FormatTime(row.julDay, row.timeOfDay).c_str());
}

// For scripts: the same fields, tab-separated, without the header.
void PrintObjectTsv(const op::ObjectRow& row) {
    std::string station = row.station < 0 ? "-" : std::to_string(row.station);
    std::printf("%u\t%s\t%u\t%s\t%s\t0x%08x\t%s\n", row.number, row.pointId.c_str(), row.type,
                station.c_str(), FormatValue(row).c_str(), row.status,
                FormatTime(row.julDay, row.timeOfDay).c_str());
}

// No arguments give 1..65535, and one argument gives that object alone. Two give from..to, where
// to may not be below from, so "9 5" fails. A third argument fails.
bool ParseRange(const Args& args, size_t first, uint16_t& from, uint16_t& to) {
    long long low = 1, high = 65535;
    if (args.size() > first && !ParseNumber(args[first], 1, 65535, low)) return false;
    high = low;
    if (args.size() <= first) high = 65535;
    if (args.size() > first + 1 && !ParseNumber(args[first + 1], low, 65535, high)) return false;
    if (args.size() > first + 2) return false;
    from = static_cast<uint16_t>(low);
    to = static_cast<uint16_t>(high);
    return true;
}

// Float objects take the value as IEEE single; the others as a 32-bit integer.
bool ValueWords(const op::ObjectRow& row, const std::string& text, uint32_t& word, bool& integer) {
    // The whole text must be a finite number. Integer objects take whole values from -2^31 to
    // 2^32-1, stored as their low 32 bits, so "-1" and "4294967295" both give 0xFFFFFFFF. Float
    // objects (format 0) take the single-precision bit pattern.
    double value = 0;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    if (text.empty() || *end != '\0' || !std::isfinite(value)) return false;
    integer = row.format != 0;
    if (integer) {
        if (value != std::trunc(value) || value < -2147483648.0 || value > 4294967295.0)
            return false;
        word = static_cast<uint32_t>(static_cast<int64_t>(value));
    } else {
        word = std::bit_cast<uint32_t>(static_cast<float>(value));
    }
    return true;
}

// The named driver, or every attached one.
bool Targets(const Args& args, std::vector<std::string>& names, int& code) {
    // A given name is used as it stands, without checking that the driver is attached. With no
    // name, every driver ListDrivers reports is a target, and an empty list is an error.
    if (args.size() > 1) {
        code = UsageError("give at most one driver name");
        return false;
    }
    if (args.size() == 1) {
        names.push_back(args[0]);
        return true;
    }
    std::vector<op::DriverRow> rows;
    if (!LoadDrivers(rows, code)) return false;
    for (const auto& row : rows) names.push_back(row.name);
    if (names.empty()) {
        code = Fail("no driver is attached");
        return false;
    }
    return true;
}

int SendToEach(const Args& args, uint32_t kind, uint32_t w1, uint32_t w2, const char* what) {
    std::vector<std::string> names;
    int code = kOk;
    if (!Targets(args, names, code)) return code;
    // Stops at the first failed write; messages already queued for earlier drivers stay queued.
    for (const std::string& name : names) {
        int result = op::WriteMessage({name, -1}, false, kind, w1, w2, false, {});
        if (result != 0) return CallFailed(std::string(what) + " to " + name, result);
        std::printf("%s queued for %s\n", what, name.c_str());
    }
    return kOk;
}

// An object of no station (such as $SHUTDOWN) has no driver to send message 14 to: its value is
// the server's own, so nexa writes it there, attached for the moment under a name of its own.
int SetServerValue(const op::ObjectRow& row, uint32_t word, bool integer) {
    // The temporary name carries the process id, so two nexa commands running at once attach under
    // different names; the station list holds only its end mark.
    const std::string name = "nexa-" + std::to_string(getpid());
    const uint16_t noStations[] = {kStationListEnd};
    int result = DosvConnectDrv(name.c_str(), "", noStations);
    if (result != 0) return CallFailed("set value", result);
    FVAL value{};
    value.ulCount = 1;
    value.atfPairs[0] = {integer ? NEXA_TAG_LONG : NEXA_TAG_FLOAT, word};
    result = DoDrvSetValue(row.number, &value, TFVAL{});
    // Detaches whether or not the update was accepted; a failed update wins over a failed detach
    // in the reported result.
    int detached = DosvDisconnectDrv(noStations);
    if (result == 0) result = detached;
    if (result != 0) return CallFailed("set value", result);
    std::printf("value of %u set in the server\n", row.number);
    return kOk;
}

}  // namespace

int List(const Args& args) {
    Args range;
    bool tsv = false;
    // --tsv may stand anywhere among the arguments; the others form the range.
    for (const std::string& arg : args) {
        if (arg == "--tsv") {
            tsv = true;
        } else {
            range.push_back(arg);
        }
    }
    uint16_t from = 1, to = 65535;
    if (!ParseRange(range, 0, from, to)) {
        return UsageError("list [--tsv] [FROM [TO]] with object numbers");
    }
    // The header comes with the first row, or alone for an empty range, never before an error.
    bool headed = tsv;
    // In TSV mode headed starts true, so no header line is ever printed.
    auto header = [&headed] {
        if (headed) return;
        headed = true;
        std::printf("%5s  %-20s %4s %4s  %-24s %-10s  %s\n", "obj", "point id", "type", "stn",
                    "value", "status", "time");
    };
    int result = ForEachObject(from, to, [&](const op::ObjectRow& row) {
        header();
        if (tsv) {
            PrintObjectTsv(row);
        } else {
            PrintObject(row);
        }
    });
    // Prints the header for an empty range. After an error the header stays unprinted unless a row
    // came before the error.
    if (result == 0) header();
    return result == 0 ? kOk : CallFailed("cannot list the objects", result);
}

int Show(const Args& args) {
    if (args.size() != 1) return UsageError("show OBJECT");
    op::ObjectRow row;
    if (!FindObject(args[0], row)) return kFailed;
    op::ObjectDetail detail;
    int result = op::ShowObject(row.number, detail);
    if (result != 0) return CallFailed("object " + args[0], result);
    // The row printed is the one FindObject listed, so its value and time can predate the detail
    // fetched after it.
    PrintObject(row);
    std::printf("  word 0x%08x  receipt 0x%04x  updates %u\n", detail.word, detail.receipt,
                row.updates);
    for (const auto& [dynamic, limit] : detail.limits) {
        std::printf("  limit %u%s: %s  delays %u s, %u s\n", limit.usLimit,
                    dynamic ? " (dynamic)" : "", FormatRecord(limit.fvValue).c_str(),
                    limit.usDelay1, limit.usDelay2);
    }
    if (detail.hasInitial) {
        const DOINITUPD& init = detail.initial;
        std::printf(
            "  initial update: %s  status 0x%08x  flags %02x %02x %02x %02x  word 0x%04x"
            "  %u limits\n",
            FormatRecord(init.fvValue).c_str(), init.tfStatus.ulData, init.abFlags[0],
            init.abFlags[1], init.abFlags[2], init.abFlags[3], init.usWord, init.usCount);
    }
    return kOk;
}

int Watch(const Args& args) {
    long long interval = 500, count = -1;
    Args rest;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option given last without its value falls into rest and makes ParseRange fail, which
        // ends as a usage error.
        if (args[i] == "--interval" && i + 1 < args.size()) {
            if (!ParseNumber(args[++i], 10, 3600000, interval)) return UsageError("bad --interval");
        } else if (args[i] == "--count" && i + 1 < args.size()) {
            if (!ParseNumber(args[++i], 1, 1000000000, count)) return UsageError("bad --count");
        } else {
            rest.push_back(args[i]);
        }
    }
    uint16_t from = 1, to = 65535;
    if (!ParseRange(rest, 0, from, to)) {
        return UsageError("watch [--interval MS] [--count N] [FROM [TO]]");
    }
    // Holds the last updates count printed per object. The first round prints every object; later
    // rounds print only objects that are new or whose count changed.
    std::map<uint16_t, uint32_t> seen;
    for (long long round = 0; count < 0 || round < count; ++round) {
        // There is no wait before the first round; a count of -1 repeats until an error or the end
        // of the process.
        if (round > 0) std::this_thread::sleep_for(std::chrono::milliseconds(interval));
        int result = ForEachObject(from, to, [&](const op::ObjectRow& row) {
            auto it = seen.find(row.number);
            if (it != seen.end() && it->second == row.updates) return;
            seen[row.number] = row.updates;
            PrintObject(row);
        });
        if (result != 0) return CallFailed("cannot read the objects", result);
        // Flushes each round so that output piped to another program appears at once, not only
        // when the buffer fills.
        std::fflush(stdout);
    }
    return kOk;
}

int Set(const Args& args) {
    if (args.size() != 2) return UsageError("set OBJECT VALUE");
    op::ObjectRow row;
    if (!FindObject(args[0], row)) return kFailed;
    uint32_t word = 0;
    bool integer = false;
    // Text objects (format 4) take no value here.
    if (row.format == 4 || !ValueWords(row, args[1], word, integer)) {
        return UsageError("'" + args[1] + "' is no value for object " + args[0]);
    }
    // Objects of no station go to SetServerValue; the others get message 14, sent to the driver of
    // their station.
    if (row.station < 0) return SetServerValue(row, word, integer);
    // W2 holds the station in the high half and, in the low half, 1 for an integer or 0 for a
    // float: a long value at station 1 gives 0x00010001. The kind carries the object number.
    uint32_t w2 = static_cast<uint32_t>(row.station) << 16 | (integer ? 1u : 0u);
    int result = op::WriteMessage({"", row.station}, false, Kind(kMsgSetValue, row.number), word,
                                  w2, false, {});
    if (result != 0) return CallFailed("set value", result);
    std::printf("set value of %u queued for the driver of station %d\n", row.number, row.station);
    return kOk;
}

int Ack(const Args& args) {
    if (args.empty()) return UsageError("ack OBJECT...");
    std::vector<op::DriverRow> drivers;
    int code = kOk;
    // Every object is checked and grouped before anything is sent, so one bad name queues nothing.
    if (!LoadDrivers(drivers, code)) return code;
    std::map<std::string, std::vector<ACKNENTRY>> lists;
    for (const std::string& name : args) {
        op::ObjectRow row;
        if (!FindObject(name, row)) return kFailed;
        if (row.station < 0) return Fail("object " + name + " belongs to no station");
        const op::DriverRow* owner = nullptr;
        // The first driver listing the station owns it; later drivers with the same station are
        // skipped.
        for (const auto& driver : drivers) {
            for (uint16_t s : driver.stations) {
                if (s == row.station && !owner) owner = &driver;
            }
        }
        if (!owner) return Fail("no driver serves station " + std::to_string(row.station));
        lists[owner->name].push_back({row.number, static_cast<uint16_t>(row.station)});
    }
    // Sends one message per driver, in name order, carrying its packed 4-byte entries with their
    // count in W1. A failure stops the loop after earlier drivers were sent theirs.
    for (const auto& [driver, entries] : lists) {
        std::vector<uint8_t> bytes(entries.size() * sizeof(ACKNENTRY));
        std::memcpy(bytes.data(), entries.data(), bytes.size());
        int result = op::WriteMessage({driver, -1}, false, kMsgAckn,
                                      static_cast<uint32_t>(entries.size()), 0, true, bytes);
        if (result != 0) return CallFailed("acknowledgement to " + driver, result);
        std::printf("acknowledgement of %zu objects queued for %s\n", entries.size(),
                    driver.c_str());
    }
    return kOk;
}

int Time(const Args& args) {
    // Seconds from std::time, cut to 32 bits, are spread over three words: the high half as the
    // kind's parameter, all of them in W1, and 127 with the low half in W2. For 0x12345678 the
    // kind is 0x12340001 and W2 is 0x007F5678.
    auto seconds = static_cast<uint32_t>(std::time(nullptr));
    return SendToEach(args, Kind(kMsgTime, seconds >> 16), seconds,
                      static_cast<uint32_t>(kAutomatic) << 16 | (seconds & 0xFFFF), "time");
}

int Interrogate(const Args& args) {
    return SendToEach(args, kMsgInterrogation, 0, 0, "general interrogation");
}

int StopDriver(const Args& args) {
    // Exactly one name is required, so Targets never widens a stop request to every driver; the
    // kind is 0x007F007F.
    if (args.size() != 1) return UsageError("stop-driver DRIVER");
    return SendToEach(args, Kind(kMsgStop, 127), 0xFFFFFFFF, 0, "stop request");
}

int Limits(const Args& args) {
    if (args.size() < 2) return UsageError("limits OBJECT LIMIT=VALUE[:DELAY1[:DELAY2]]...");
    op::ObjectRow row;
    if (!FindObject(args[0], row)) return kFailed;
    if (row.station < 0) return Fail("object " + args[0] + " belongs to no station");
    std::vector<RELLIMIT> entries;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& text = args[i];
        size_t equals = text.find('=');
        long long limit = 0, delay1 = 0, delay2 = 0;
        // "3=10.5:5" splits into limit 3 and parts {"10.5", "5"}, giving delay1 5 and delay2 0.
        // Without '=' the rest is empty, and the check below rejects the argument.
        std::string rest = equals == std::string::npos ? "" : text.substr(equals + 1);
        std::vector<std::string> parts;
        for (size_t start = 0;;) {
            size_t colon = rest.find(':', start);
            parts.push_back(rest.substr(start, colon - start));
            if (colon == std::string::npos) break;
            start = colon + 1;
        }
        uint32_t word = 0;
        bool integer = false;
        // Requires a limit of 0..255, at most three parts, a value of the object's kind and delays
        // of 0..65535.
        if (equals == std::string::npos || !ParseNumber(text.substr(0, equals), 0, 255, limit) ||
            parts.size() > 3 || !ValueWords(row, parts[0], word, integer) ||
            (parts.size() > 1 && !ParseNumber(parts[1], 0, 65535, delay1)) ||
            (parts.size() > 2 && !ParseNumber(parts[2], 0, 65535, delay2))) {
            return UsageError("'" + text + "' is not LIMIT=VALUE[:DELAY1[:DELAY2]]");
        }
        // Value-initialised so that the second value pair and the reserved byte stay zero; only
        // the first pair is filled.
        RELLIMIT entry{};
        entry.ucLimit = static_cast<uint8_t>(limit);
        entry.atfValue[0] = {
            integer ? static_cast<uint32_t>(NEXA_TAG_LONG) : static_cast<uint32_t>(NEXA_TAG_FLOAT),
            word};
        entry.usDelay1 = static_cast<uint16_t>(delay1);
        entry.usDelay2 = static_cast<uint16_t>(delay2);
        entries.push_back(entry);
    }
    std::vector<uint8_t> bytes(entries.size() * sizeof(RELLIMIT));
    std::memcpy(bytes.data(), entries.data(), bytes.size());
    // The entry count goes in the high half and the station in the low: two limits at station 1
    // give 0x00020001. The kind's parameter is the object number.
    uint32_t w1 = static_cast<uint32_t>(entries.size()) << 16 | static_cast<uint32_t>(row.station);
    int result = op::WriteMessage({"", row.station}, false, Kind(kMsgRelLimits, row.number), w1, 0,
                                  true, bytes);
    if (result != 0) return CallFailed("relative limits", result);
    std::printf("%zu relative limits of %u queued for the driver of station %d\n", entries.size(),
                row.number, row.station);
    return kOk;
}

}  // namespace nexa::cli
