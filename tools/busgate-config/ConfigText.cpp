// Showing and parsing the text form of the configuration record.
#include "ConfigText.h"

#include <charconv>
#include <cstring>
#include <map>
#include <sstream>
#include <vector>

#include "BusgateConfigFile.h"

namespace busgateconfig {
namespace {

// The station list's byte size is both the largest count and the combined limit for the partners
// and plcs lists.
constexpr size_t kListMax = sizeof(BusgateConfig::StationList);
// One byte of ServerPath is kept back so the stored text stays NUL-terminated.
constexpr size_t kServerPathMax = sizeof(BusgateConfig::ServerPath) - 1;

// Any letter other than A, B or none is shown as its numeric code, which the parser does not
// accept back.
std::string Letter(char ch) {
    if (ch == 0) return "none";
    if (ch == 'A' || ch == 'B') return std::string(1, ch);
    return std::to_string(static_cast<unsigned char>(ch));
}

// Writes the comma-separated form that Addresses parses back.
std::string List(const uint8_t* puc, size_t c) {
    std::string str;
    for (size_t i = 0; i < c; ++i) str += (i ? ", " : "") + std::to_string(puc[i]);
    return str;
}

// Returns "" for text made only of blanks, tabs or CRs.
std::string Trim(const std::string& str) {
    const size_t stFirst = str.find_first_not_of(" \t\r");
    if (stFirst == std::string::npos) return "";
    return str.substr(stFirst, str.find_last_not_of(" \t\r") - stFirst + 1);
}

// One fault of the text: the line and the reason.
struct TextError {
    size_t stLine;
    std::string strReason;
};

// Fills a configuration record from text. Line handles one line at a time and keeps the partners
// and plcs lists aside. Finish must run after the last line; it checks required fields and counts
// and writes the lists into StationList. Every fault is thrown as a TextError carrying the line
// held in _stLine.
class TextParser {
public:
    explicit TextParser(BusgateConfig& config) : _config(config) {}

    void Line(size_t stLine, const std::string& strRaw) {
        // Set first so any Fail below reports this line.
        _stLine = stLine;
        const std::string strLine = Trim(strRaw);
        if (strLine.empty() || strLine[0] == '#') return;
        const size_t stEqual = strLine.find('=');
        if (stEqual == std::string::npos) Fail("expected key = value");
        const std::string strKey = Trim(strLine.substr(0, stEqual));
        const std::string strValue = Trim(strLine.substr(stEqual + 1));
        // The key is recorded before its value is checked, so a repeated key is rejected even when
        // its first value was bad.
        if (!_mapSeen.emplace(strKey, stLine).second) {
            Fail(strKey + " given twice (first on line " + std::to_string(_mapSeen[strKey]) + ")");
        }
        Field(strKey, strValue);
    }

    void Finish(size_t stLastLine) {
        // Faults about missing fields have no line of their own and are reported at the last line.
        _stLine = stLastLine;
        if (_config.OwnAddress == 0) Fail("OwnAddress missing (1 to 127)");
        if (_config.BoardLetter[0] == 0 && _config.BoardLetter[1] == 0) {
            Fail("no bus has a board letter (BoardLetter.0 or BoardLetter.1 = A or B)");
        }
        if (_config.RepeatDelay == 0) Fail("RepeatDelay missing (10 to 500)");
        // The counts are checked only when their keys were given; otherwise they are taken from
        // the lists below.
        Count("PartnerCount", _config.PartnerCount, _vecPartners.size());
        Count("PlcCount", _config.PlcCount, _vecPlcs.size());
        if (_vecPartners.size() + _vecPlcs.size() > kListMax) {
            Fail("partners and plcs list more than 64 stations");
        }
        _config.PartnerCount = static_cast<uint16_t>(_vecPartners.size());
        _config.PlcCount = static_cast<uint16_t>(_vecPlcs.size());
        // Clearing first leaves unused slots zero; plcs follow the partners in one list.
        std::memset(_config.StationList, 0, sizeof(_config.StationList));
        std::copy(_vecPartners.begin(), _vecPartners.end(), _config.StationList);
        std::copy(_vecPlcs.begin(), _vecPlcs.end(), _config.StationList + _vecPartners.size());
        // Example: PlcCount 4, SapsPerPlc 10 and OwnAddress 20 give 64, which passes; PlcCount 10,
        // SapsPerPlc 24 and OwnAddress 12 give 256, which fails.
        const unsigned long ulSap =
            static_cast<unsigned long>(_config.PlcCount) * _config.SapsPerPlc + _config.OwnAddress +
            4;
        if (ulSap > 255) Fail("PlcCount * SapsPerPlc + OwnAddress + 4 (the partner SAP) above 255");
    }

private:
    [[noreturn]] void Fail(const std::string& strReason) { throw TextError{_stLine, strReason}; }

    unsigned long Number(const std::string& strKey, const std::string& strValue,
                         unsigned long ulMin, unsigned long ulMax) {
        unsigned long ulValue = 0;
        const char* const pchEnd = strValue.data() + strValue.size();
        // from_chars takes no sign or leading blanks, so "-1" and "+1" fail. An overflowing value
        // sets ec, and trailing text leaves pch short of the end.
        const auto [pch, ec] = std::from_chars(strValue.data(), pchEnd, ulValue);
        if (strValue.empty() || ec != std::errc() || pch != pchEnd || ulValue < ulMin ||
            ulValue > ulMax) {
            Fail(strKey + " must be a number from " + std::to_string(ulMin) + " to " +
                 std::to_string(ulMax) + ", not \"" + strValue + "\"");
        }
        return ulValue;
    }

    uint16_t Word(const std::string& strKey, const std::string& strValue, unsigned long ulMin,
                  unsigned long ulMax) {
        // The cast is lossless when ulMax is at most 65535, as in every call below.
        return static_cast<uint16_t>(Number(strKey, strValue, ulMin, ulMax));
    }

    std::vector<uint8_t> Addresses(const std::string& strKey, const std::string& strValue,
                                   unsigned long ulMin, unsigned long ulMax) {
        std::vector<uint8_t> vec;
        // An empty value gives an empty list. "1,,2" fails on the empty item, but a trailing comma
        // produces no final item and is accepted.
        if (strValue.empty()) return vec;
        std::istringstream items(strValue);
        for (std::string strItem; std::getline(items, strItem, ',');) {
            vec.push_back(static_cast<uint8_t>(Number(strKey, Trim(strItem), ulMin, ulMax)));
        }
        return vec;
    }

    char BoardLetter(const std::string& strKey, const std::string& strValue) {
        // Matching is case-sensitive, so "a" is rejected.
        if (strValue == "A" || strValue == "B") return strValue[0];
        if (strValue == "none") return 0;
        Fail(strKey + " must be A, B or none, not \"" + strValue + "\"");
    }

    void Count(const char* pszKey, uint16_t usGiven, size_t cListed) {
        const auto it = _mapSeen.find(pszKey);
        if (it == _mapSeen.end() || usGiven == cListed) return;
        // Moves the reported line to where the count was given.
        _stLine = it->second;
        Fail(std::string(pszKey) + " is " + std::to_string(usGiven) + " but its list holds " +
             std::to_string(cListed) + " stations");
    }

    void Field(const std::string& strKey, const std::string& strValue) {
        BusgateConfig& c = _config;
        if (strKey == "OwnAddress")
            c.OwnAddress = Word(strKey, strValue, 1, 127);
        else if (strKey == "BoardLetter.0")
            c.BoardLetter[0] = BoardLetter(strKey, strValue);
        else if (strKey == "BoardLetter.1")
            c.BoardLetter[1] = BoardLetter(strKey, strValue);
        else if (strKey == "AckDelay")
            c.AckDelay = Word(strKey, strValue, 0, kAckDelayMax);
        else if (strKey == "AliveInterval")
            c.AliveInterval = Word(strKey, strValue, 0, 65535);
        else if (strKey == "TimeMaster.0")
            c.TimeMaster[0] = Word(strKey, strValue, 0, 127);
        else if (strKey == "TimeMaster.1")
            c.TimeMaster[1] = Word(strKey, strValue, 0, 127);
        // The driver adds one at start; 65535 would leave no room for it.
        else if (strKey == "MaxRepeat")
            c.MaxRepeat = Word(strKey, strValue, 0, 65534);
        else if (strKey == "RepeatDelay") {
            // Finish treats 0 as RepeatDelay never having been set.
            c.RepeatDelay = Word(strKey, strValue, kRepeatDelayMin, kRepeatDelayMax);
        } else if (strKey == "PartnerCount")
            c.PartnerCount = Word(strKey, strValue, 0, kListMax);
        else if (strKey == "PlcCount")
            c.PlcCount = Word(strKey, strValue, 0, kListMax);
        else if (strKey == "SapsPerPlc")
            c.SapsPerPlc = Word(strKey, strValue, 0, 255);
        else if (strKey == "Reserved")
            Reserved(strKey, strValue);
        else if (strKey == "ReceiveRingSize")
            c.ReceiveRingSize = static_cast<uint32_t>(Number(strKey, strValue, 0, UINT32_MAX));
        else if (strKey == "TransmitRingSize")
            c.TransmitRingSize = static_cast<uint32_t>(Number(strKey, strValue, 0, UINT32_MAX));
        else if (strKey == "partners")
            _vecPartners = Addresses(strKey, strValue, 1, 127);
        else if (strKey == "plcs")
            _vecPlcs = Addresses(strKey, strValue, 1, 127);
        else if (strKey == "ServerPath")
            ServerPath(strValue);
        else if (strKey.rfind("station.", 0) == 0)
            Station(strKey, strValue);
        else
            Fail("unknown key \"" + strKey + "\"");
    }

    void Reserved(const std::string& strKey, const std::string& strValue) {
        const std::vector<uint8_t> vec = Addresses(strKey, strValue, 0, 255);
        // Exactly two numbers are required, each 0 to 255.
        if (vec.size() != 2) Fail("Reserved must be two numbers from 0 to 255");
        _config.Reserved[0] = vec[0];
        _config.Reserved[1] = vec[1];
    }

    void ServerPath(const std::string& strValue) {
        if (strValue.size() > kServerPathMax) Fail("ServerPath longer than 63 characters");
        for (const char ch : strValue) {
            // Only bytes below 0x20 and DEL are refused; bytes from 0x80 up pass.
            if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F)
                Fail("ServerPath holds a control character");
        }
        // Zero-filling the whole field terminates the text and clears any earlier path.
        std::memset(_config.ServerPath, 0, sizeof(_config.ServerPath));
        std::memcpy(_config.ServerPath, strValue.data(), strValue.size());
    }

    // station.<index> = <address>: the bus address of the server's station index (127 ends the
    // driver's station list and cannot be a station).
    void Station(const std::string& strKey, const std::string& strValue) {
        // The index is the text after "station.", so "station." alone has an empty index and
        // fails.
        const size_t stIndex = Number(strKey, strKey.substr(8), 0, 126);
        // Address 0 is accepted but ShowConfig omits zero entries, so 0 reads back the same as an
        // unset station.
        _config.StationAddress[stIndex] = static_cast<uint8_t>(Number(strKey, strValue, 0, 127));
    }

    BusgateConfig& _config;
    // Maps each key to the line where it first appeared, for duplicate and count messages.
    std::map<std::string, size_t> _mapSeen;
    std::vector<uint8_t> _vecPartners;
    std::vector<uint8_t> _vecPlcs;
    size_t _stLine = 0;
};

}  // namespace

// Writes each field as a "key = value" line in the form ParseConfigText reads.
std::string ShowConfig(const BusgateConfig& config) {
    std::ostringstream out;
    out << "OwnAddress = " << config.OwnAddress << "\n"
        << "BoardLetter.0 = " << Letter(config.BoardLetter[0]) << "\n"
        << "BoardLetter.1 = " << Letter(config.BoardLetter[1]) << "\n"
        << "AckDelay = " << config.AckDelay << "\n"
        << "AliveInterval = " << config.AliveInterval << "\n"
        << "TimeMaster.0 = " << config.TimeMaster[0] << "\n"
        << "TimeMaster.1 = " << config.TimeMaster[1] << "\n"
        << "MaxRepeat = " << config.MaxRepeat << "\n"
        << "RepeatDelay = " << config.RepeatDelay << "\n"
        << "PartnerCount = " << config.PartnerCount << "\n"
        << "PlcCount = " << config.PlcCount << "\n"
        << "SapsPerPlc = " << config.SapsPerPlc << "\n"
        << "Reserved = " << List(config.Reserved, 2) << "\n"
        << "ReceiveRingSize = " << config.ReceiveRingSize << "\n"
        << "TransmitRingSize = " << config.TransmitRingSize << "\n";
    for (size_t i = 0; i < sizeof(config.StationAddress); ++i) {
        if (config.StationAddress[i] != 0) {
            out << "station." << i << " = " << unsigned{config.StationAddress[i]} << "\n";
        }
    }
    // The counts are clamped so a record whose counts exceed the list never reads past
    // StationList; plcs get only the slots left after the partners.
    const size_t cPartners = std::min<size_t>(config.PartnerCount, kListMax);
    const size_t cPlcs = std::min<size_t>(config.PlcCount, kListMax - cPartners);
    out << "partners = " << List(config.StationList, cPartners) << "\n"
        << "plcs = " << List(config.StationList + cPartners, cPlcs) << "\n";
    // strnlen stops at the field's end even when ServerPath has no terminator.
    const size_t stPath = strnlen(config.ServerPath, sizeof(config.ServerPath));
    out << "ServerPath = " << std::string(config.ServerPath, stPath) << "\n";
    return out.str();
}

bool ParseConfigText(std::istream& input, BusgateConfig& config, std::string& error) {
    // Resetting first makes every key not given zero; after a failure the record holds whatever
    // was parsed so far.
    config = BusgateConfig{};
    TextParser parser(config);
    size_t stLine = 0;
    try {
        for (std::string strLine; std::getline(input, strLine);) parser.Line(++stLine, strLine);
        parser.Finish(stLine);
    } catch (const TextError& fault) {
        // The error reads "<line>: <reason>".
        error = std::to_string(fault.stLine) + ": " + fault.strReason;
        return false;
    }
    return true;
}

}  // namespace busgateconfig
