/*
 * Reads and writes pattern files. ReadPatternFileData loads the whole file and splits it into
 * lines the way a text-mode read would. It treats the file as the older binary form only when the
 * first line is a single tab, and then decodes it with ByteReader. WritePatternFile writes only
 * the text form. ReadPatternFile turns the lines or the older strings into numbered entries, up to
 * kMaxPatternEntries.
 */
#include "PatternFile.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

// With this prefix, the entry "AB1\t\t" becomes "00\tAB1\t\t", which is the shape BuildColumnLists
// splits.
constexpr const char* kEntryNumber = "00\t";
// Each line ends with CR LF, and the text-mode write of the original platform made the LF a
// CR LF of its own; files in the field look like that, so they are written that way.
constexpr const char* kLineEnd = "\r\r\n";

// Little-endian reads from the bytes of the older form; false past the end.
class ByteReader {
public:
    explicit ByteReader(const std::string& strBytes) : _strBytes(strBytes) {}
    bool Read(size_t stCount, uint32_t& ulValue) {
        // Comparing with the bytes left, rather than adding stCount to _stPos, cannot overflow.
        if (_strBytes.size() - _stPos < stCount) return false;
        ulValue = 0;
        for (size_t st = 0; st < stCount; ++st) {
            // Byte st fills bits 8·st upward and is read as unsigned; for example, the bytes 0x34,
            // 0x12 give 0x1234.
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
    // The reader keeps only a reference, so the string has to outlive it.
    const std::string& _strBytes;
    size_t _stPos = 0;
};

// The count and every length are checked against the bytes left before anything is kept, so a
// damaged count cannot make the reader reserve or walk past the file.
bool ReadLegacyList(const std::string& strBytes, std::vector<std::string>& vecStrings) {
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
        vecStrings.push_back(std::move(strText));
    }
    return true;
}

// Lines as a text-mode read gives them: CR LF reads as LF, and the LF ends the line.
std::vector<std::string> SplitTextLines(const std::string& strBytes) {
    std::vector<std::string> vecLines;
    size_t stPos = 0;
    while (stPos < strBytes.size()) {
        size_t stEnd = strBytes.find('\n', stPos);
        const bool bEnded = stEnd != std::string::npos;
        if (!bEnded) stEnd = strBytes.size();
        std::string strLine = strBytes.substr(stPos, stEnd - stPos);
        // Only one CR before the LF is dropped, so "a\r\r\n" gives "a\r"; a last line without an
        // LF keeps all of its CRs.
        if (bEnded && !strLine.empty() && strLine.back() == '\r') strLine.pop_back();
        vecLines.push_back(std::move(strLine));
        // A file that ends in LF yields no empty last line, because the loop stops at the size.
        stPos = stEnd + 1;
    }
    return vecLines;
}

bool AddEntry(PatternFileContents& contents, const std::string& strEntry) {
    if (contents.vecEntries.size() >= kMaxPatternEntries) {
        contents.bLimitReached = true;
        return false;
    }
    contents.vecEntries.push_back(kEntryNumber + strEntry);
    return true;
}

struct FileCloser {
    void operator()(std::FILE* pFile) const { std::fclose(pFile); }
};

}  // namespace

PatternFileStatus ReadPatternFileData(const std::string& strPath, PatternFileData& data) {
    // data is reset first, so a failed read leaves it empty.
    data = PatternFileData{};
    std::ifstream in(strPath, std::ios::binary);
    if (!in) return PatternFileStatus::Unreadable;
    const std::string strBytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (in.bad()) return PatternFileStatus::Unreadable;
    std::vector<std::string> vecLines = SplitTextLines(strBytes);
    // An empty file, or any first line other than a lone tab, is read as text.
    if (vecLines.empty() || vecLines.front() != "\t") {
        data.vecLines = std::move(vecLines);
        return PatternFileStatus::Read;
    }
    std::vector<std::string> vecStrings;
    // The older form is parsed from the file's first byte, not from the split lines.
    if (!ReadLegacyList(strBytes, vecStrings)) return PatternFileStatus::Damaged;
    data.bLegacy = true;
    data.vecLines = std::move(vecStrings);
    return PatternFileStatus::Read;
}

bool WritePatternFile(const std::string& strPath, const std::vector<std::string>& vecLines) {
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(strPath.c_str(), "wb"));
    if (!file) return false;
    bool bWritten = true;
    for (const std::string& strLine : vecLines) {
        const std::string strBytes = strLine + kLineEnd;
        // After one failed write the remaining writes are skipped, although the loop still runs to
        // the end.
        bWritten = bWritten &&
                   std::fwrite(strBytes.data(), 1, strBytes.size(), file.get()) == strBytes.size();
    }
    // fflush makes a failure to store buffered bytes count, and fclose's result counts as well.
    bWritten = std::fflush(file.get()) == 0 && bWritten;
    // release hands the FILE to fclose, so the deleter does not close it a second time.
    return std::fclose(file.release()) == 0 && bWritten;
}

bool ReadPatternFile(const std::string& strPath, PatternFileContents& contents,
                     std::string& strProblem) {
    contents = PatternFileContents{};
    PatternFileData data;
    switch (ReadPatternFileData(strPath, data)) {
        case PatternFileStatus::Unreadable:
            strProblem = "cannot read the pattern file " + strPath;
            return false;
        case PatternFileStatus::Damaged:
            strProblem = "the pattern file " + strPath + " is damaged";
            return false;
        case PatternFileStatus::Read:
            break;
    }
    for (std::string& strLine : data.vecLines) {
        if (data.bLegacy) {
            // The string "12\tAB1" gives "AB1\t\t"; strings without a tab or with an empty point
            // id are skipped.
            const size_t stTab = strLine.find('\t');
            const std::string strPointId =
                stTab == std::string::npos ? "" : strLine.substr(stTab + 1);
            if (!strPointId.empty() && !AddEntry(contents, strPointId + "\t\t")) break;
            continue;
        }
        while (!strLine.empty() && strLine.back() == '\r') strLine.pop_back();
        // The CRs at the end, including the one the split keeps, are already gone, so a line made
        // only of CRs is skipped as empty.
        if (strLine.empty()) continue;
        if (!AddEntry(contents, strLine)) break;
    }
    return true;
}
