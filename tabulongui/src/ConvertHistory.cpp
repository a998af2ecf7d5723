/*
 * Keeps entries newest first: Insert prepends without removing duplicates, and StoredEntries
 * copies at most the stored count from the front.
 */
#include "ConvertHistory.h"

#include <algorithm>

void ConvertHistory::Insert(const std::string& strFile) {
    m_entries.insert(m_entries.begin(), strFile);
}

std::vector<std::string> ConvertHistory::StoredEntries() const {
    const size_t stCount = std::min(m_entries.size(), kHistoryStoredEntries);
    return {m_entries.begin(), m_entries.begin() + static_cast<std::ptrdiff_t>(stCount)};
}
