/*
 * Reads a DO project file line by line. After the header, each line is split into tokens and
 * handed by its first word to the station, object or section parser, which fill a Project. Sets of
 * used object numbers and point ids reject duplicates. Section members may name objects defined
 * later, so they are checked once the last line is read. The first error stops the parse and
 * yields only an error carrying the file name and line; on success the objects are sorted by
 * number.
 */
#include "project/do_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <unordered_map>
#include <vector>

namespace nexa {
namespace {

constexpr size_t kMaxLineLength = 4096;
constexpr size_t kMaxTextLength = NEXA_MAX_TEXT;
// The header line must match this text exactly: no leading blanks and no trailing text.
constexpr char kHeader[] = "NEXA-DO 1";

struct Token {
    std::string key;  // empty for a bare word
    std::string value;
};

// Splits a line into words, "quoted texts" and key=value pairs (value bare or quoted).
// Inside quotes, \" and \\ stand for " and \.
bool Tokenize(const std::string& line, std::vector<Token>& tokens, std::string& error) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        Token token;
        std::string* target = &token.value;
        bool sawKey = false;
        // A token runs to the next blank outside quotes. Quoted parts join the bare text around
        // them, so ab"c d" is the single word "abc d".
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            char c = line[i];
            // Only the first '=' after some text splits off a key, so a=b=c gives key a and value
            // b=c. An '=' at the very start stays in the value, and "=x" is a bare word. Quoted
            // text counts as text here, so "a b"=c has the key "a b".
            if (c == '=' && !sawKey && target->size() > 0 && token.key.empty()) {
                token.key = token.value;
                token.value.clear();
                sawKey = true;
                ++i;
                continue;
            }
            if (c == '"') {
                ++i;
                bool closed = false;
                while (i < line.size()) {
                    char q = line[i++];
                    if (q == '"') {
                        closed = true;
                        break;
                    }
                    if (q == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\')) {
                        q = line[i++];
                    }
                    target->push_back(q);
                }
                if (!closed) {
                    error = "unterminated quoted text";
                    return false;
                }
                continue;
            }
            target->push_back(c);
            ++i;
        }
        tokens.push_back(std::move(token));
    }
    return true;
}

bool ParseUnsigned(const std::string& text, uint32_t maxValue, uint32_t& out) {
    int base = 10;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    // The hex prefix is honored only when digits follow it. "0x1F" gives 31, while "0x" alone is
    // read as decimal and fails on the x.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        first += 2;
    }
    uint64_t value = 0;
    auto [ptr, ec] = std::from_chars(first, last, value, base);
    // A sign, blanks, trailing text and values above maxValue are all refused. A value too big for
    // 64 bits fails inside from_chars.
    if (ec != std::errc() || ptr != last || first == last || value > maxValue) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

bool ParseNumber(const std::string& text, double& out) {
    const char* last = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), last, out);
    // from_chars accepts "inf" and "nan", and isfinite rejects them afterwards.
    return ec == std::errc() && ptr == last && !text.empty() && std::isfinite(out);
}

bool IsPlainText(const std::string& text) {
    // A tab counts as a control character and is refused. Bytes from 0x80 upward are allowed.
    return std::none_of(text.begin(), text.end(),
                        [](unsigned char c) { return c < ' ' || c == 0x7F; });
}

bool IsPointId(const std::string& text) {
    if (text.empty() || text.size() > kMaxPointIdLength) return false;
    return std::none_of(text.begin(), text.end(), [](unsigned char c) {
        return c <= ' ' || c == 0x7F || c == '"' || c == '=';
    });
}

bool ParseFormat(const std::string& text, ValueFormat& out) {
    static const std::pair<const char*, ValueFormat> kFormats[] = {{"float", ValueFormat::kFloat},
                                                                   {"long", ValueFormat::kLong},
                                                                   {"status", ValueFormat::kStatus},
                                                                   {"word", ValueFormat::kWord},
                                                                   {"text", ValueFormat::kText}};
    for (const auto& [name, format] : kFormats) {
        if (text == name) {
            out = format;
            return true;
        }
    }
    return false;
}

class Parser {
public:
    explicit Parser(std::string fileName) : fileName_(std::move(fileName)) {}

    ProjectLoad Run(std::istream& in) {
        std::string line;
        bool sawHeader = false;
        while (std::getline(in, line)) {
            ++lineNo_;
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.size() > kMaxLineLength) return Fail("line longer than 4096 characters");
            size_t start = line.find_first_not_of(" \t");
            // Blank lines and lines whose first non-blank is '#' are skipped everywhere, even
            // before the header.
            if (start == std::string::npos || line[start] == '#') continue;
            if (!sawHeader) {
                if (line != kHeader) return Fail("the file must begin with \"NEXA-DO 1\"");
                sawHeader = true;
                continue;
            }
            std::vector<Token> tokens;
            std::string error;
            if (!Tokenize(line, tokens, error)) return Fail(error);
            // The tokens are never empty here, since any line not skipped above holds at least one
            // non-blank character.
            if (!ParseLine(tokens)) return Fail(error_);
        }
        if (in.bad()) return Fail("read error");
        // A file of only comments and blank lines fails here.
        if (!sawHeader) return Fail("empty file: no \"NEXA-DO 1\" header");
        if (!CheckSections()) return Fail(error_);
        // Object numbers are unique, so the order after sorting is fully defined.
        std::sort(project_.objects.begin(), project_.objects.end(),
                  [](const ObjectDef& a, const ObjectDef& b) { return a.number < b.number; });
        ProjectLoad result;
        result.project = std::move(project_);
        return result;
    }

private:
    ProjectLoad Fail(const std::string& reason) {
        ProjectLoad result;
        // lineNo_ is the last line read. CheckSections sets it back to the member's own line
        // before failing.
        result.error = fileName_ + ":" + std::to_string(lineNo_) + ": " + reason;
        return result;
    }

    bool Error(std::string reason) {
        error_ = std::move(reason);
        return false;
    }

    bool ParseLine(const std::vector<Token>& tokens) {
        const Token& keyword = tokens.front();
        // A first token such as station=1 carries a key and is refused.
        if (!keyword.key.empty()) return Error("a line begins with station, object or section");
        if (keyword.value == "station") return ParseStation(tokens);
        if (keyword.value == "object") return ParseObject(tokens);
        if (keyword.value == "section") return ParseSection(tokens);
        return Error("unknown keyword '" + keyword.value + "'");
    }

    bool ParseStation(const std::vector<Token>& tokens) {
        if (tokens.size() != 3 || !tokens[1].key.empty() || !tokens[2].key.empty()) {
            return Error("expected: station <number> \"<description>\"");
        }
        uint32_t number = 0;
        if (!ParseUnsigned(tokens[1].value, kMaxStationNumber, number)) {
            return Error("station number must be 0 to 126");
        }
        if (project_.stations.count(static_cast<uint16_t>(number))) {
            return Error("station " + std::to_string(number) + " defined twice");
        }
        if (tokens[2].value.size() > kMaxTextLength || !IsPlainText(tokens[2].value)) {
            return Error("station description: at most 255 printable characters");
        }
        project_.stations[static_cast<uint16_t>(number)] = {static_cast<uint16_t>(number),
                                                            tokens[2].value};
        return true;
    }

    bool ParseObject(const std::vector<Token>& tokens) {
        if (tokens.size() < 3 || !tokens[1].key.empty() || !tokens[2].key.empty()) {
            return Error("expected: object <number> <point id> type=<n> ...");
        }
        ObjectDef object;
        uint32_t number = 0;
        if (!ParseUnsigned(tokens[1].value, 65535, number) || number == 0) {
            return Error("object number must be 1 to 65535");
        }
        object.number = static_cast<uint16_t>(number);
        // The number is recorded before the remaining checks. Any failure ends the whole parse, so
        // a partly registered object does no harm.
        if (!numbers_.insert(object.number).second) {
            return Error("object " + std::to_string(number) + " defined twice");
        }
        object.pointId = tokens[2].value;
        if (!IsPointId(object.pointId)) {
            return Error("point id: 1 to 64 characters without blanks, quotes or '='");
        }
        if (!pointIds_.emplace(object.pointId, object.number).second) {
            return Error("point id '" + object.pointId + "' used twice");
        }
        std::set<std::string> seen;
        bool sawType = false;
        std::string valueText;
        bool sawValue = false;
        // value= is kept until all the keys are read, because its meaning depends on format=,
        // which may come after it, as in value=3 format=long.
        for (size_t i = 3; i < tokens.size(); ++i) {
            const Token& t = tokens[i];
            if (t.key.empty()) return Error("expected key=value, got '" + t.value + "'");
            if (!seen.insert(t.key).second) return Error("key '" + t.key + "' given twice");
            if (t.key == "value") {
                valueText = t.value;
                sawValue = true;
                continue;
            }
            if (!ParseObjectKey(object, t)) return false;
            // type counts as seen only once its value has parsed.
            sawType = sawType || t.key == "type";
        }
        if (!sawType) return Error("object without type=");
        if (sawValue && !ParseInitialValue(object, valueText)) return false;
        // Without value=, the initial value is zero in the object's format.
        if (!sawValue) object.initialValue = RecordForNumber(object.format, 0);
        project_.objects.push_back(std::move(object));
        return true;
    }

    bool ParseObjectKey(ObjectDef& object, const Token& t) {
        uint32_t number = 0;
        if (t.key == "type") {
            if (!ParseUnsigned(t.value, kMaxObjectType, number))
                return Error("type must be 0 to 31");
            object.type = static_cast<uint8_t>(number);
        } else if (t.key == "format") {
            if (!ParseFormat(t.value, object.format)) {
                return Error("format must be float, long, status, word or text");
            }
        } else if (t.key == "station") {
            if (!ParseUnsigned(t.value, kMaxStationNumber, number)) {
                return Error("station must be 0 to 126");
            }
            if (!project_.stations.count(static_cast<uint16_t>(number))) {
                return Error("station " + std::to_string(number) + " is not defined above");
            }
            object.station = static_cast<uint16_t>(number);
        } else if (t.key == "tech" || t.key == "descr" || t.key == "adr") {
            if (t.value.size() > kMaxTextLength || !IsPlainText(t.value)) {
                return Error(t.key + ": at most 255 printable characters");
            }
            // tech, descr and adr share one check and differ only in the field they fill.
            std::string& target = t.key == "tech"    ? object.techId
                                  : t.key == "descr" ? object.descr
                                                     : object.poValAdr;
            target = t.value;
        } else if (t.key == "attr") {
            return ParseAttributes(object, t.value);
        } else if (t.key == "ref") {
            // Only the exact texts "0" and "1" are accepted.
            if (t.value != "0" && t.value != "1") return Error("ref must be 0 or 1");
            object.isRef = t.value == "1";
        } else if (t.key == "status") {
            if (!ParseUnsigned(t.value, 0xFFFFFFFF, number)) return Error("bad status number");
            object.initialStatus = number;
        } else {
            return Error("unknown key '" + t.key + "'");
        }
        return true;
    }

    bool ParseAttributes(ObjectDef& object, const std::string& text) {
        size_t start = 0;
        // Every comma-separated piece must be a number. "1,,2", a trailing comma, and an empty
        // attr= are all refused, because ParseUnsigned rejects an empty piece.
        while (start <= text.size()) {
            size_t comma = text.find(',', start);
            std::string piece =
                text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            uint32_t attribute = 0;
            if (!ParseUnsigned(piece, 0xFFFF, attribute)) {
                return Error("attr: a comma-separated list of numbers 0 to 65535");
            }
            object.attributes.push_back(attribute);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        return true;
    }

    bool ParseInitialValue(ObjectDef& object, const std::string& text) {
        if (object.format == ValueFormat::kText) {
            if (text.size() > kMaxString || !IsPlainText(text)) {
                return Error("value: at most 1024 printable characters");
            }
            object.initialText = text;
            return true;
        }
        double value = 0;
        if (!ParseNumber(text, value)) return Error("value '" + text + "' is not a number");
        // Formats other than float accept the union of the signed and unsigned 32-bit ranges, from
        // -2147483648 to 4294967295.
        if (object.format != ValueFormat::kFloat &&
            (value < -2147483648.0 || value > 4294967295.0)) {
            return Error("value out of the 32-bit range");
        }
        object.initialValue = RecordForNumber(object.format, value);
        return true;
    }

    bool ParseSection(const std::vector<Token>& tokens) {
        // A section line with a name and no members is accepted.
        if (tokens.size() < 2 || !tokens[1].key.empty() || !IsPointId(tokens[1].value)) {
            return Error("expected: section <name> <point id> ...");
        }
        SectionDef* section = nullptr;
        for (auto& s : project_.sections) {
            if (s.name == tokens[1].value) section = &s;
        }
        // Lines that repeat a section name add their members to the section created first.
        if (!section) {
            project_.sections.push_back({tokens[1].value, {}});
            section = &project_.sections.back();
        }
        for (size_t i = 2; i < tokens.size(); ++i) {
            if (!tokens[i].key.empty() || !IsPointId(tokens[i].value)) {
                return Error("section member '" + tokens[i].value + "' is not a point id");
            }
            section->members.push_back(tokens[i].value);
            // Each member keeps its line so that a later error can point at it.
            memberLines_.push_back({tokens[i].value, lineNo_});
        }
        return true;
    }

    // Members may name objects defined further down, so they are checked at the end.
    bool CheckSections() {
        // The first unknown member in file order is the one reported.
        for (const auto& [pointId, line] : memberLines_) {
            if (!pointIds_.count(pointId)) {
                lineNo_ = line;
                return Error("section member '" + pointId + "' names no object");
            }
        }
        return true;
    }

    std::string fileName_;
    size_t lineNo_ = 0;
    std::string error_;
    Project project_;
    std::set<uint16_t> numbers_;
    std::unordered_map<std::string, uint16_t> pointIds_;
    std::vector<std::pair<std::string, size_t>> memberLines_;
};

}  // namespace

ProjectLoad ParseProject(std::istream& in, const std::string& fileName) {
    return Parser(fileName).Run(in);
}

ProjectLoad LoadProject(const std::filesystem::path& file) {
    std::error_code kind;
    // The error_code overload keeps a failing status check from throwing. A directory gets its own
    // message before any open is tried.
    if (std::filesystem::is_directory(file, kind)) {
        ProjectLoad result;
        result.error = file.string() + ": cannot open the DO file: it is a directory";
        return result;
    }
    // errno is cleared first, so the message gives a reason only when this open set one.
    errno = 0;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        ProjectLoad result;
        result.error = file.string() + ": cannot open the DO file" +
                       (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string());
        return result;
    }
    ProjectLoad result = ParseProject(in, file.string());
    // The file path is recorded only on a successful load.
    if (result.project) result.project->file = file;
    return result;
}

}  // namespace nexa
