/*
 * Helpers the nexa commands share: they report failures on standard error with the matching exit
 * code, parse whole decimal numbers, find an object by number or point id, and render value
 * records and day/millisecond times as text.
 */
#include <charconv>
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "cli/cli.h"

namespace nexa::cli {

int Fail(const std::string& message, int code) {
    std::fprintf(stderr, "nexa: %s\n", message.c_str());
    return code;
}

int UsageError(const std::string& message) {
    return Fail(message + " (nexa help shows the usage)", kUsage);
}

int CallFailed(const std::string& what, int result) {
    return Fail(what + ": " + op::ResultText(result),
                result == NEXA_ERR_NO_SERVER ? kNoServer : kFailed);
}

// Only a decimal integer that fills the whole text and lies within low..high passes, so "12x",
// "+5" and "" fail; out can be written even when the range check then fails.
bool ParseNumber(const std::string& text, long long low, long long high, long long& out) {
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), last, out);
    return ec == std::errc() && ptr == last && !text.empty() && out >= low && out <= high;
}

bool FindObject(const std::string& text, op::ObjectRow& row) {
    long long number = 0;
    // Text that reads as 1..65535 is taken as an object number, so a point id made only of digits
    // is never looked up by name; "0" goes to the name lookup.
    if (!ParseNumber(text, 1, 65535, number)) {
        TFVAL found{};
        int result = DoGetObjNum(text.c_str(), &found);
        if (result != 0) {
            CallFailed("object '" + text + "'", result);
            return false;
        }
        number = found.ulData;
    }
    std::vector<op::ObjectRow> rows;
    int result = op::ListObjects(static_cast<uint16_t>(number), 1, rows);
    // ListObjects starts at the number, so a missing object yields a later first row, and that is
    // reported as NEXA_ERR_NO_OBJECT.
    if (result != 0 || rows.empty() || rows[0].number != number) {
        CallFailed("object " + text, result != 0 ? result : NEXA_ERR_NO_OBJECT);
        return false;
    }
    row = std::move(rows[0]);
    return true;
}

std::string FormatValue(const op::ObjectRow& row) {
    return row.format == 4 ? "\"" + row.text + "\"" : FormatRecord(row.value);
}

std::string FormatRecord(const FVAL& record) {
    std::string out;
    // At most NEXA_MAX_PAIRS pairs are read, whatever ulCount says; {LONG 5, FLOAT 1.5} gives "5 /
    // 1.5", and an empty record gives "-".
    for (uint32_t i = 0; i < record.ulCount && i < NEXA_MAX_PAIRS; ++i) {
        TFVAL pair = record.atfPairs[i];
        char text[48];
        switch (pair.ulTag) {
            case NEXA_TAG_FLOAT: {
                float value = 0;
                std::memcpy(&value, &pair.ulData, sizeof value);
                std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
                break;
            }
            case NEXA_TAG_LONG:
                std::snprintf(text, sizeof text, "%" PRId32, static_cast<int32_t>(pair.ulData));
                break;
            default:
                std::snprintf(text, sizeof text, "0x%" PRIx32, pair.ulData);
                break;
        }
        if (!out.empty()) out += " / ";
        out += text;
    }
    return out.empty() ? "-" : out;
}

std::string FormatTime(uint32_t julDay, uint32_t timeOfDay) {
    // Civil date from the day count (proleptic Gregorian).
    long long days = static_cast<long long>(julDay) - 2440588 + 719468;
    // Shifts the day count to days since 0000-03-01 and splits it into 400-year eras, March-based
    // years and months; julDay 2440588 gives days 719468, era 4, doe 135080, yoe 369, doy 306,
    // month 1, day 1, year 1970.
    long long era = (days >= 0 ? days : days - 146096) / 146097;
    long long doe = days - era * 146097;
    long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    long long mp = (5 * doy + 2) / 153;
    long long day = doy - (153 * mp + 2) / 5 + 1;
    long long month = mp < 10 ? mp + 3 : mp - 9;
    long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    char text[96];
    std::snprintf(text, sizeof text, "%04lld-%02lld-%02lld %02u:%02u:%02u.%03u", year, month, day,
                  timeOfDay / 3600000, timeOfDay / 60000 % 60, timeOfDay / 1000 % 60,
                  timeOfDay % 1000);
    return text;
}

bool LoadDrivers(std::vector<op::DriverRow>& rows, int& exitCode) {
    int result = op::ListDrivers(rows);
    if (result != 0) {
        exitCode = CallFailed("cannot list the drivers", result);
        return false;
    }
    return true;
}

}  // namespace nexa::cli
