#include "PatternFile.h"

#include <cstdint>
#include <fstream>
#include <iterator>

namespace {

constexpr const char* kEntryNumber = "00\t";

bool AddEntry(PatternFileContents& contents, const std::string& strEntry) {
    if (contents.vecEntries.size() >= kMaxPatternEntries) {
        contents.bLimitReached = true;
        return false;
    }
    contents.vecEntries.push_back(kEntryNumber + strEntry);
    return true;
}

// Little-endian reads from the bytes of the older form; false past the end.
class ByteReader {
public:
    explicit ByteReader(const std::string& strBytes) : _strBytes(strBytes) {}
    bool Read(size_t stCount, uint32_t& ulValue) {
        if (_strBytes.size() - _stPos < stCount) return false;
        ulValue = 0;
        for (size_t st = 0; st < stCount; ++st) {
            ulValue |= uint32_t{static_cast<unsigned char>(_strBytes[_stPos + st])} << (8 * st);
        }
        _stPos += stCount;
        return true;
    }
    bool ReadText(size_t stLength, std::string& strText) {
        if (_strBytes.size() - _stPos < stLength) return false;
        strText = _strBytes.substr(_stPos, stLength);
        _stPos += stLength;
        return true;
    }

private:
    const std::string& _strBytes;
    size_t _stPos = 0;
};

// A count of 16 bits, or 0xFFFF and one of 32 bits; then each string with a length of one byte
// below 255, or 0xFF and 16 bits.
bool ReadLegacyList(const std::string& strBytes, PatternFileContents& contents) {
    ByteReader reader(strBytes);
    uint32_t ulCount = 0;
    if (!reader.Read(2, ulCount)) return false;
    if (ulCount == 0xFFFF && !reader.Read(4, ulCount)) return false;
    for (uint32_t ul = 0; ul < ulCount; ++ul) {
        uint32_t ulLength = 0;
        std::string strText;
        if (!reader.Read(1, ulLength)) return false;
        if (ulLength == 0xFF && !reader.Read(2, ulLength)) return false;
        if (!reader.ReadText(ulLength, strText)) return false;
        const size_t stTab = strText.find('\t');
        const std::string strPointId = stTab == std::string::npos ? "" : strText.substr(stTab + 1);
        if (!strPointId.empty() && !AddEntry(contents, strPointId + "\t\t")) break;
    }
    return true;
}

}  // namespace

bool ReadPatternFile(const std::string& strPath, PatternFileContents& contents,
                     std::string& strProblem) {
    contents = PatternFileContents{};
    std::ifstream in(strPath, std::ios::binary);
    if (!in) {
        strProblem = "cannot read the pattern file " + strPath;
        return false;
    }
    const std::string strBytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    size_t stPos = 0;
    bool bFirst = true;
    while (stPos < strBytes.size()) {
        size_t stEnd = strBytes.find('\n', stPos);
        if (stEnd == std::string::npos) stEnd = strBytes.size();
        std::string strLine = strBytes.substr(stPos, stEnd - stPos);
        stPos = stEnd + 1;
        if (bFirst && strLine == "\t") {
            if (ReadLegacyList(strBytes, contents)) return true;
            strProblem = "the pattern file " + strPath + " is damaged";
            return false;
        }
        bFirst = false;
        while (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
        if (strLine.empty()) continue;
        if (!AddEntry(contents, strLine)) break;
    }
    return true;
}
