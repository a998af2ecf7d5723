// The file texts converted before, newest first, as the combo box lists them.
#pragma once

#include <string>
#include <vector>

// Number of entries kept between runs ("File0" to "File9").
inline constexpr size_t kHistoryStoredEntries = 10;

class ConvertHistory {
public:
    ConvertHistory() = default;
    // The entries as stored, in order, empty ones included.
    explicit ConvertHistory(std::vector<std::string> entries) : m_entries(std::move(entries)) {}

    // Puts the file text at the top, also when the list holds it already: converting one file
    // twice lists it twice.
    void Insert(const std::string& strFile);

    const std::vector<std::string>& Entries() const { return m_entries; }
    // The first kHistoryStoredEntries entries, the part that is stored.
    std::vector<std::string> StoredEntries() const;
    // The newest entry, "" when there is none.
    std::string Newest() const { return m_entries.empty() ? std::string() : m_entries.front(); }

private:
    std::vector<std::string> m_entries;
};
