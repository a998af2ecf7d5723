/*
 * Turns "FIELD=value;FIELD=value" text into EventLogRecord fields. The table kFields ties each
 * field name, matched in any case, to a member pointer, and the pointer's type decides how the
 * value is parsed. ParseEventLines starts every non-blank, non-comment line from NewEvent and
 * passes it to ParseEvent. ParseEvent unescapes and splits the text with SplitPairs, finds each
 * name with FindField, refuses a field named twice, and lets Assign convert and store the value.
 * Each level prefixes the error it passes up: Assign adds the field name and ParseEventLines adds
 * the line number.
 */
#include "event_text.h"

#include <strings.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <variant>

namespace evlog {

namespace {

// A text member together with its greatest length in bytes; Assign refuses a longer value.
struct TextField {
    KrString EventLogRecord::*member;
    size_t width;
};

using FieldTarget = std::variant<long EventLogRecord::*, double EventLogRecord::*, TextField,
                                 bool EventLogRecord::*>;

struct FieldSpec {
    const char* name;
    FieldTarget target;
};

// The variant alternative follows from each member's type: long members parse as 32-bit whole
// numbers, double members as values, bool members as T/F. FindField scans the table in this order.
const FieldSpec kFields[] = {
    {"TYPE", &EventLogRecord::TYPE},
    {"ALTYPE", &EventLogRecord::ALTYPE},
    {"OBJNUM", &EventLogRecord::OBJNUM},
    {"OLDSTATE", &EventLogRecord::OLDSTATE},
    {"NEWSTATE", &EventLogRecord::NEWSTATE},
    {"OLDSTSTXT", TextField{&EventLogRecord::OLDSTSTXT, 32}},
    {"NEWSTSTXT", TextField{&EventLogRecord::NEWSTSTXT, 32}},
    {"OLDLEVEL", &EventLogRecord::OLDLEVEL},
    {"NEWLEVEL", &EventLogRecord::NEWLEVEL},
    {"ALOLD", &EventLogRecord::ALOLD},
    {"ALNEW", &EventLogRecord::ALNEW},
    {"UTC", &EventLogRecord::UTC},
    {"LT", &EventLogRecord::LT},
    {"TIMESTAMP", &EventLogRecord::TIMESTAMP},
    {"TIMELEVEL", &EventLogRecord::TIMELEVEL},
    {"VALOLD", &EventLogRecord::VALOLD},
    {"VALNEW", &EventLogRecord::VALNEW},
    {"USERID", &EventLogRecord::USERID},
    {"USERNAME", TextField{&EventLogRecord::USERNAME, 32}},
    {"PRINTED", &EventLogRecord::PRINTED},
    {"DOPRINT", &EventLogRecord::DOPRINT},
    {"POINTID", TextField{&EventLogRecord::POINTID, 22}},
};

// Magnitude the values' field (19 characters, 6 decimals) holds with room for the sign.
constexpr double kValueLimit = 1e11;

// Strips spaces, tabs and CR at both ends, so a line from a CRLF file loses its CR. A string of
// blanks alone gives an empty view.
std::string_view Trim(std::string_view sv) {
    const size_t first = sv.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return sv.substr(first, sv.find_last_not_of(" \t\r") - first + 1);
}

// The lengths are compared first, so strncasecmp cannot accept a prefix: "TIME" does not match
// TIMESTAMP.
const FieldSpec* FindField(std::string_view svName) {
    for (const FieldSpec& field : kFields) {
        if (svName.size() == std::strlen(field.name) &&
            strncasecmp(svName.data(), field.name, svName.size()) == 0) {
            return &field;
        }
    }
    return nullptr;
}

// Parses through long long and checks the 32-bit range, so "4294967296" is refused even where long
// is 64 bits wide. errno is cleared so that an earlier error is not mistaken for an overflow, and
// the whole text must be used up, so "1x" is refused.
bool ParseLong(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* pEnd = nullptr;
    errno = 0;
    const long long llValue = std::strtoll(text.c_str(), &pEnd, 10);
    if (errno != 0 || *pEnd != '\0' || llValue < INT32_MIN || llValue > INT32_MAX) return false;
    value = static_cast<long>(llValue);
    return true;
}

// The test !(|x| < limit) also refuses NaN, because every comparison with NaN is false, and it
// refuses infinity. The limit itself is excluded: "1e11" is refused, while "-99999999999.5" is
// accepted.
bool ParseValue(const std::string& text, double& value) {
    if (text.empty()) return false;
    char* pEnd = nullptr;
    const double dValue = std::strtod(text.c_str(), &pEnd);
    if (*pEnd != '\0' || !(std::fabs(dValue) < kValueLimit)) return false;
    value = dValue;
    return true;
}

// Assigns the value to the field; the reason in error when it does not fit.
bool Assign(const FieldSpec& field, const std::string& value, EventLogRecord& record,
            std::string& error) {
    // Numbers and flags use the trimmed value. Texts keep the value as written, so "TANK\;1 "
    // keeps its trailing space.
    const std::string trimmed(Trim(value));
    if (auto* pLong = std::get_if<long EventLogRecord::*>(&field.target)) {
        if (ParseLong(trimmed, record.**pLong)) return true;
        error = "not a whole number in the 32-bit range";
    } else if (auto* pDouble = std::get_if<double EventLogRecord::*>(&field.target)) {
        if (ParseValue(trimmed, record.**pDouble)) return true;
        error = "not a number below 1e11 in magnitude";
    } else if (auto* pBool = std::get_if<bool EventLogRecord::*>(&field.target)) {
        // Only an upper-case T or F is accepted, exactly.
        if (trimmed == "T" || trimmed == "F") {
            record.** pBool = trimmed == "T";
            return true;
        }
        error = "neither T nor F";
    } else {
        const TextField& text = std::get<TextField>(field.target);
        // The width counts bytes. A NUL byte is refused because storing through c_str would cut
        // the text there.
        if (value.size() <= text.width && value.find('\0') == std::string::npos) {
            record.*text.member = value.c_str();
            return true;
        }
        error = "longer than " + std::to_string(text.width) + " characters";
    }
    error = std::string(field.name) + ": " + error;
    return false;
}

// Splits at ';' outside "\;" and undoes the escapes; false for a '\' before anything else.
bool SplitPairs(std::string_view svText, std::vector<std::string>& pairs, std::string& error) {
    // "\;" becomes ";" and "\\" becomes "\". The last piece is always pushed, even when it is
    // empty, so "A=1;" yields an empty pair that ParseEvent skips.
    std::string current;
    for (size_t i = 0; i < svText.size(); ++i) {
        const char ch = svText[i];
        if (ch == '\\') {
            if (i + 1 == svText.size() || (svText[i + 1] != ';' && svText[i + 1] != '\\')) {
                error = "a '\\' must be followed by ';' or '\\'";
                return false;
            }
            current += svText[++i];
        } else if (ch == ';') {
            pairs.push_back(std::move(current));
            current.clear();
        } else {
            current += ch;
        }
    }
    pairs.push_back(std::move(current));
    return true;
}

}  // namespace

// Only UTC, PRINTED and DOPRINT are set here; every other field stays as the record's default
// constructor leaves it.
EventLogRecord NewEvent(long lUtc) {
    EventLogRecord record;
    record.UTC = lUtc;
    record.PRINTED = false;
    record.DOPRINT = true;
    return record;
}

bool ParseEvent(std::string_view svText, EventLogRecord& record, std::string& error) {
    std::vector<std::string> pairs;
    if (!SplitPairs(svText, pairs, error)) return false;
    // FindField returns the table entry itself, so "TYPE" and "type" give the same pointer and a
    // repeat is caught across letter case.
    std::set<const FieldSpec*> named;
    for (const std::string& pair : pairs) {
        if (Trim(pair).empty()) continue;  // "A=1;;B=2" and a trailing ';' are fine
        // The split is at the first '=', so a text value may itself contain '='.
        const size_t equals = pair.find('=');
        if (equals == std::string::npos) {
            error = "'" + pair + "' is no FIELD=value pair";
            return false;
        }
        const std::string_view svName = Trim(std::string_view(pair).substr(0, equals));
        const FieldSpec* pField = FindField(svName);
        if (pField == nullptr) {
            error = "no field " + std::string(svName) + " in the event log";
            return false;
        }
        if (!named.insert(pField).second) {
            error = std::string(pField->name) + " is named twice";
            return false;
        }
        // On failure, the fields of earlier pairs stay set in record.
        if (!Assign(*pField, pair.substr(equals + 1), record, error)) return false;
    }
    return true;
}

bool ParseEventLines(std::istream& in, long lUtc, std::vector<EventLogRecord>& events,
                     std::string& error) {
    std::string line;
    // nLine counts every line read, blank and comment lines included, so the number in the error
    // matches the line in the file.
    for (int nLine = 1; std::getline(in, line); ++nLine) {
        const std::string_view svLine = Trim(line);
        // A line is a comment only when '#' is its first non-blank character.
        if (svLine.empty() || svLine.front() == '#') continue;
        EventLogRecord record = NewEvent(lUtc);
        if (!ParseEvent(svLine, record, error)) {
            error = "line " + std::to_string(nLine) + ": " + error;
            return false;
        }
        events.push_back(std::move(record));
    }
    return true;
}

}  // namespace evlog
