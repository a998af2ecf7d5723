/*
 * Splits each pattern entry at its first three tabs into two parallel lists, so that index i of
 * both lists belongs to entry i.
 */
#include "ColumnLists.h"

void BuildColumnLists(const std::vector<std::string>& vecPattern, ColumnLists& columns) {
    columns.vecPointIds.clear();
    columns.vecDescriptions.clear();
    for (const std::string& strEntry : vecPattern) {
        const size_t stTab1 = strEntry.find('\t');
        const size_t stTab2 =
            stTab1 == std::string::npos ? std::string::npos : strEntry.find('\t', stTab1 + 1);
        const size_t stTab3 =
            stTab2 == std::string::npos ? std::string::npos : strEntry.find('\t', stTab2 + 1);
        std::string strPointId;
        if (stTab1 != std::string::npos) {
            const size_t stEnd = stTab2 == std::string::npos ? strEntry.size() : stTab2;
            strPointId = strEntry.substr(stTab1 + 1, stEnd - stTab1 - 1);
            // An all-blank id gives npos from find_last_not_of, and npos + 1 wraps to 0, so the id
            // becomes empty.
            strPointId.erase(strPointId.find_last_not_of(' ') + 1);
        }
        // An entry without any tab still adds an empty id, so both lists stay as long as the
        // pattern.
        columns.vecPointIds.push_back(std::move(strPointId));
        columns.vecDescriptions.push_back(
            stTab3 == std::string::npos ? std::string() : strEntry.substr(stTab3 + 1));
    }
}
