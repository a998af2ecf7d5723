/*
 * Reads and writes INI values in the manner of the Windows profile functions, on top of
 * IniDocument. Each reader loads and parses the whole file again, so an unreadable file gives the
 * default or an empty list. Each writer first checks its text and then reads, changes and calls
 * ReplaceFile under one process-wide mutex. The change callback returns false when nothing
 * changed, and the file is then left unwritten. The mutex orders only the threads of this process.
 */
#include "platform/profile.h"

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>

#include "ini_document.h"
#include "platform/file_replace.h"

namespace plat {
namespace {

// Read-modify-write of one process's threads must not lose each other's changes.
std::mutex g_writeMutex;

// A file that exists but cannot be read reads like a missing one, as on Windows.
IniDocument Load(const std::filesystem::path& file) {
    return IniDocument(ReadWholeFile(file).value_or(std::string()));
}

std::optional<std::string> Lookup(std::string_view svSection, std::string_view svKey,
                                  const std::filesystem::path& file) {
    const IniDocument doc = Load(file);
    // Only the first section of that name and the first line of that key in it are consulted.
    const size_t nHeader = doc.FindSection(svSection);
    if (nHeader == IniDocument::kNone) return std::nullopt;
    const size_t nKey = doc.FindKey(nHeader, svKey);
    if (nKey == IniDocument::kNone) return std::nullopt;
    return doc.ValueAt(nKey);
}

// Text that would break the line structure of the file (and so could plant other keys or
// sections) is refused instead of written.
bool FitsOnOneLine(std::string_view sv) {
    return sv.find_first_of("\r\n") == std::string_view::npos;
}

// A ']' would end the header line early.
bool ValidSection(std::string_view svSection) {
    return FitsOnOneLine(svSection) && svSection.find(']') == std::string_view::npos;
}

bool ValidKey(std::string_view svKey) {
    // Emptiness and the first character are judged on the trimmed key, so " ;x" is refused like
    // ";x". Line breaks and '=' are searched in the untrimmed key.
    const std::string_view svTrimmed = TrimBlanks(svKey);
    return FitsOnOneLine(svKey) && !svTrimmed.empty() &&
           svKey.find('=') == std::string_view::npos && svTrimmed.front() != '[' &&
           svTrimmed.front() != ';';
}

// Applies the change under the write lock; a file that exists but cannot be read is left alone.
template <typename Change>
bool Modify(const std::filesystem::path& file, bool bCreate, Change change) {
    std::lock_guard lock(g_writeMutex);
    std::optional<std::string> bytes = ReadWholeFile(file);
    if (!bytes) return false;
    // With bCreate false, empty contents leave nothing to erase, so the result is success without
    // writing, and a delete never creates a file.
    if (bytes->empty() && !bCreate) return true;
    IniDocument doc(*bytes);
    // The change had no effect: the call succeeds and the file is not rewritten.
    if (!change(doc)) return true;
    return ReplaceFile(file, doc.Bytes());
}

}  // namespace

std::string GetPrivateProfileString(std::string_view svSection, std::string_view svKey,
                                    std::string_view svDefault, const std::filesystem::path& file) {
    std::optional<std::string> value = Lookup(svSection, svKey, file);
    if (value) return std::move(*value);
    // Windows drops trailing blanks of the default.
    const size_t nEnd = svDefault.find_last_not_of(" \t");
    return std::string(svDefault.substr(0, nEnd == std::string_view::npos ? 0 : nEnd + 1));
}

int GetPrivateProfileInt(std::string_view svSection, std::string_view svKey, int nDefault,
                         const std::filesystem::path& file) {
    const std::optional<std::string> value = Lookup(svSection, svKey, file);
    if (!value || value->empty()) return nDefault;
    const std::string& text = *value;
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool bNegative = false;
    // The sign is read once, before any 0x prefix, so "-0x10" gives -16 and "0x-1" gives 0.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) bNegative = text[i++] == '-';
    uint32_t uBase = 10;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        uBase = 16;
        i += 2;
    }
    // Accumulates modulo 2^32 like the Windows conversion: "4294967295" reads as -1.
    uint32_t uValue = 0;
    for (; i < text.size(); ++i) {
        const char ch = text[i];
        uint32_t uDigit;
        if (ch >= '0' && ch <= '9')
            uDigit = static_cast<uint32_t>(ch - '0');
        else if (uBase == 16 && ch >= 'a' && ch <= 'f')
            uDigit = static_cast<uint32_t>(ch - 'a' + 10);
        else if (uBase == 16 && ch >= 'A' && ch <= 'F')
            uDigit = static_cast<uint32_t>(ch - 'A' + 10);
        else
            break;
        // Reading stops at the first character that is not a digit of the base, so "12ab" gives 12
        // and "0x1G" gives 1.
        uValue = uValue * uBase + uDigit;
    }
    // The negation wraps in unsigned arithmetic, so "-5" becomes 4294967291, and the cast to int
    // gives -5 again.
    if (bNegative) uValue = 0u - uValue;
    return static_cast<int>(uValue);
}

std::vector<std::string> GetPrivateProfileSectionNames(const std::filesystem::path& file) {
    return Load(file).SectionNames();
}

std::vector<std::string> GetPrivateProfileKeys(std::string_view svSection,
                                               const std::filesystem::path& file) {
    const IniDocument doc = Load(file);
    const size_t nHeader = doc.FindSection(svSection);
    if (nHeader == IniDocument::kNone) return {};
    return doc.KeysOf(nHeader);
}

bool WritePrivateProfileString(std::string_view svSection, std::string_view svKey,
                               std::string_view svValue, const std::filesystem::path& file) {
    // The value is checked only for line breaks. Section and key are also checked for the
    // characters that would make the written line parse as something other than one key of that
    // section.
    if (!ValidSection(svSection) || !ValidKey(svKey) || !FitsOnOneLine(svValue)) {
        errno = EINVAL;
        return false;
    }
    // Set always counts as a change, so every valid call rewrites the file, even when the value is
    // unchanged.
    return Modify(file, true, [&](IniDocument& doc) {
        doc.Set(svSection, svKey, svValue);
        return true;
    });
}

bool DeletePrivateProfileKey(std::string_view svSection, std::string_view svKey,
                             const std::filesystem::path& file) {
    // EraseKey's result decides whether the file is rewritten. A key that is not there still gives
    // true.
    return Modify(file, false, [&](IniDocument& doc) { return doc.EraseKey(svSection, svKey); });
}

bool DeletePrivateProfileSection(std::string_view svSection, const std::filesystem::path& file) {
    return Modify(file, false, [&](IniDocument& doc) { return doc.EraseSection(svSection); });
}

}  // namespace plat
