// An INI file as its lines, each kept byte for byte with its own line end, so that a change
// touches only the lines it must.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

class IniDocument {
public:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    explicit IniDocument(std::string_view svBytes);
    std::string Bytes() const;

    // Index of the header line of the first section of that name (case-insensitive), or kNone.
    size_t FindSection(std::string_view svSection) const;
    // Index of the first line of that key in the section whose header is at nHeader, or kNone.
    size_t FindKey(size_t nHeader, std::string_view svKey) const;
    // The value of a key line: blanks trimmed, one pair of enclosing quotes removed.
    std::string ValueAt(size_t nLine) const;

    // Names as written, each once (the first spelling), in file order.
    std::vector<std::string> SectionNames() const;
    std::vector<std::string> KeysOf(size_t nHeader) const;

    // Replaces the value of the key, or adds the key at the end of its section (before blank
    // lines), or adds the section at the end of the file.
    void Set(std::string_view svSection, std::string_view svKey, std::string_view svValue);
    // Both true when something was removed.
    bool EraseKey(std::string_view svSection, std::string_view svKey);
    bool EraseSection(std::string_view svSection);

private:
    struct Line {
        std::string text;  // without its line end
        std::string eol;   // "\r\n", "\n", or "" for a last line without one
    };
    enum class Kind { Blank, Comment, Section, Key, Other };

    static Kind KindOf(std::string_view svText);
    static std::string_view SectionNameOf(std::string_view svText);
    static std::string_view KeyOf(std::string_view svText);

    // One past the last line of the section whose header is at nHeader.
    size_t SectionEnd(size_t nHeader) const;
    void Insert(size_t nAt, std::string text);

    std::vector<Line> lines_;
    std::string eol_ = "\n";  // for new lines: the style of the file's first line end
};

// Blanks as the profile functions trim them.
std::string_view TrimBlanks(std::string_view sv);

}  // namespace plat
