/*
 * Builds and splits the TAB-separated item texts: an object item joins point id, number and
 * description; a pattern item's leading column number is split off or read.
 */
#include "SelectionItems.h"

#include <cstdlib>

std::string ObjectItemText(const std::string& strPointId, uint16_t usObjNo,
                           const std::string& strDescription) {
    return strPointId + '\t' + std::to_string(usObjNo) + '\t' + strDescription;
}

std::string WithoutNumber(const std::string& strPatternItem) {
    const size_t stTab = strPatternItem.find('\t');
    return stTab == std::string::npos ? strPatternItem : strPatternItem.substr(stTab + 1);
}

long PatternNumber(const std::string& strPatternItem) {
    // strtol stops at the first non-digit, so a missing or non-numeric prefix reads as 0.
    return std::strtol(strPatternItem.substr(0, strPatternItem.find('\t')).c_str(), nullptr, 10);
}

std::string PointIdOf(const std::string& strObjectItem) {
    return strObjectItem.substr(0, strObjectItem.find('\t'));
}
