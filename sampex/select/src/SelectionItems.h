// The texts of the list items: an object item "point id TAB number TAB description", a pattern
// item with its column number and a TAB in front.
#pragma once

#include <cstdint>
#include <string>

std::string ObjectItemText(const std::string& strPointId, uint16_t usObjNo,
                           const std::string& strDescription);
// The pattern item without its number and first TAB (the whole text when it has no TAB).
std::string WithoutNumber(const std::string& strPatternItem);
// The number before a pattern item's first TAB, read as atoi reads it.
long PatternNumber(const std::string& strPatternItem);
// The point id of an object item: the text before its first TAB.
std::string PointIdOf(const std::string& strObjectItem);
