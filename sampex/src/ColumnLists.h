// The columns of an export: one point id and one description per pattern entry, in list order.
#pragma once

#include <string>
#include <vector>

struct ColumnLists {
    std::vector<std::string> vecPointIds;
    std::vector<std::string> vecDescriptions;
};

// Each pattern entry is "number TAB point id TAB object number TAB description". The point id
// list gets the second field with trailing blanks removed, the description list everything after
// the third tab (empty when there is none). Both lists are emptied first.
void BuildColumnLists(const std::vector<std::string>& vecPattern, ColumnLists& columns);
