/*
 * Holds an INI text as lines, each with its text and its own line end (CRLF, LF, or none on an
 * unterminated last line), so Bytes() gives back the input byte for byte. Line kinds are not
 * stored: KindOf classifies the text anew on each look, and lookups compare trimmed names
 * case-insensitively, the first match winning. Set and the Erase methods edit the line list in
 * place; added lines take eol_, the line end of the first line that has one.
 */
#include "ini_document.h"

#include <algorithm>
#include <cctype>

namespace plat {
namespace {

// '\r' counts as a blank, so a CR left at the end of an unterminated last line is trimmed from
// names and values.
constexpr std::string_view kBlanks = " \t\v\f\r";

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

bool ContainsNoCase(const std::vector<std::string>& names, std::string_view svName) {
    return std::any_of(names.begin(), names.end(),
                       [svName](const std::string& name) { return EqualNoCase(name, svName); });
}

}  // namespace

std::string_view TrimBlanks(std::string_view sv) {
    const size_t nFirst = sv.find_first_not_of(kBlanks);
    if (nFirst == std::string_view::npos) return {};
    // "  a b \t" gives "a b"; a text of blanks only gives an empty view.
    return sv.substr(nFirst, sv.find_last_not_of(kBlanks) - nFirst + 1);
}

IniDocument::IniDocument(std::string_view svBytes) {
    bool bStyleSeen = false;
    while (!svBytes.empty()) {
        const size_t nLf = svBytes.find('\n');
        Line line;
        if (nLf == std::string_view::npos) {
            line.text = svBytes;
            svBytes = {};
        } else {
            // Only a CR right before the LF belongs to the line end: "a\r\nb\nc" gives a with
            // CRLF, b with LF and c with none, and eol_ becomes CRLF.
            const bool bCrLf = nLf > 0 && svBytes[nLf - 1] == '\r';
            line.text = svBytes.substr(0, bCrLf ? nLf - 1 : nLf);
            line.eol = bCrLf ? "\r\n" : "\n";
            svBytes.remove_prefix(nLf + 1);
            if (!bStyleSeen) eol_ = line.eol;
            bStyleSeen = true;
        }
        lines_.push_back(std::move(line));
    }
}

std::string IniDocument::Bytes() const {
    std::string bytes;
    for (const Line& line : lines_) bytes.append(line.text).append(line.eol);
    return bytes;
}

IniDocument::Kind IniDocument::KindOf(std::string_view svText) {
    const std::string_view sv = TrimBlanks(svText);
    if (sv.empty()) return Kind::Blank;
    if (sv.front() == ';') return Kind::Comment;
    // A '[' line without ']' is no section and falls through to the key test, so "[abc" reads as a
    // key; a line whose text before '=' is blank, like "=5", is Other.
    if (sv.front() == '[' && sv.find(']') != std::string_view::npos) return Kind::Section;
    return KeyOf(sv).empty() ? Kind::Other : Kind::Key;
}

std::string_view IniDocument::SectionNameOf(std::string_view svText) {
    const std::string_view sv = TrimBlanks(svText);
    // Expects a Section line: " [ Main ] x" gives "Main", and text after the first ']' is ignored.
    return TrimBlanks(sv.substr(1, sv.find(']') - 1));
}

// A line without '=' is a key without a value, as on Windows.
std::string_view IniDocument::KeyOf(std::string_view svText) {
    return TrimBlanks(svText.substr(0, svText.find('=')));
}

std::string IniDocument::ValueAt(size_t nLine) const {
    const std::string& text = lines_[nLine].text;
    const size_t nEq = text.find('=');
    if (nEq == std::string::npos) return {};
    std::string_view sv = TrimBlanks(std::string_view(text).substr(nEq + 1));
    // "'a b'" gives a b; mismatched quotes like "x' and a lone quote stay as written.
    if (sv.size() >= 2 && (sv.front() == '"' || sv.front() == '\'') && sv.back() == sv.front())
        sv = sv.substr(1, sv.size() - 2);
    return std::string(sv);
}

size_t IniDocument::FindSection(std::string_view svSection) const {
    const std::string_view svWanted = TrimBlanks(svSection);
    for (size_t i = 0; i < lines_.size(); ++i) {
        if (KindOf(lines_[i].text) == Kind::Section &&
            EqualNoCase(SectionNameOf(lines_[i].text), svWanted))
            return i;
    }
    return kNone;
}

size_t IniDocument::SectionEnd(size_t nHeader) const {
    // Blank and comment lines belong to the section; the end is the next header or lines_.size().
    size_t i = nHeader + 1;
    while (i < lines_.size() && KindOf(lines_[i].text) != Kind::Section) ++i;
    return i;
}

size_t IniDocument::FindKey(size_t nHeader, std::string_view svKey) const {
    const std::string_view svWanted = TrimBlanks(svKey);
    const size_t nEnd = SectionEnd(nHeader);
    for (size_t i = nHeader + 1; i < nEnd; ++i) {
        if (KindOf(lines_[i].text) == Kind::Key && EqualNoCase(KeyOf(lines_[i].text), svWanted))
            return i;
    }
    return kNone;
}

std::vector<std::string> IniDocument::SectionNames() const {
    std::vector<std::string> names;
    for (const Line& line : lines_) {
        if (KindOf(line.text) != Kind::Section) continue;
        const std::string_view svName = SectionNameOf(line.text);
        if (!ContainsNoCase(names, svName)) names.emplace_back(svName);
    }
    return names;
}

std::vector<std::string> IniDocument::KeysOf(size_t nHeader) const {
    std::vector<std::string> keys;
    const size_t nEnd = SectionEnd(nHeader);
    for (size_t i = nHeader + 1; i < nEnd; ++i) {
        if (KindOf(lines_[i].text) != Kind::Key) continue;
        const std::string_view svKey = KeyOf(lines_[i].text);
        if (!ContainsNoCase(keys, svKey)) keys.emplace_back(svKey);
    }
    return keys;
}

void IniDocument::Insert(size_t nAt, std::string text) {
    // An unterminated last line gets eol_ first so the two texts do not run together, and the new
    // line ends with eol_ too.
    if (nAt > 0 && lines_[nAt - 1].eol.empty()) lines_[nAt - 1].eol = eol_;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(nAt), Line{std::move(text), eol_});
}

void IniDocument::Set(std::string_view svSection, std::string_view svKey,
                      std::string_view svValue) {
    const size_t nHeader = FindSection(svSection);
    if (nHeader == kNone) {
        // A blank line separates the new section unless the document is empty or already ends with
        // one.
        if (!lines_.empty() && KindOf(lines_.back().text) != Kind::Blank) Insert(lines_.size(), "");
        Insert(lines_.size(), "[" + std::string(svSection) + "]");
        Insert(lines_.size(), std::string(svKey) + "=" + std::string(svValue));
        return;
    }
    const size_t nKey = FindKey(nHeader, svKey);
    if (nKey != kNone) {
        // Keep the key as written and the blanks that follow its '='.
        std::string& text = lines_[nKey].text;
        size_t nKeep = text.find('=');
        if (nKeep == std::string::npos) {
            text.push_back('=');
            nKeep = text.size();
        } else {
            // For "Port =  5" and value 7 nKeep lands on the '5', giving "Port =  7"; when only
            // blanks follow '=' the npos is clamped to the text size, and a line without '=' gets
            // one appended.
            nKeep = std::min(text.size(), text.find_first_not_of(" \t", nKeep + 1));
        }
        text.replace(nKeep, std::string::npos, svValue);
        return;
    }
    // Header at 0, key at 1, blank at 2, next header at 3: SectionEnd gives 3, the loop steps back
    // to 2, so the blank line stays before the next section.
    size_t nAt = SectionEnd(nHeader);
    while (nAt > nHeader + 1 && KindOf(lines_[nAt - 1].text) == Kind::Blank) --nAt;
    Insert(nAt, std::string(svKey) + "=" + std::string(svValue));
}

bool IniDocument::EraseKey(std::string_view svSection, std::string_view svKey) {
    const size_t nHeader = FindSection(svSection);
    if (nHeader == kNone) return false;
    const size_t nKey = FindKey(nHeader, svKey);
    if (nKey == kNone) return false;
    // Only the first matching key line goes; a later duplicate stays and is the one found next.
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(nKey));
    return true;
}

bool IniDocument::EraseSection(std::string_view svSection) {
    const size_t nHeader = FindSection(svSection);
    if (nHeader == kNone) return false;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(nHeader),
                 lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(nHeader)));
    return true;
}

}  // namespace plat
