// The layout of TESSERA's archive tables, shared by Sampex's reader and the table writer archwrite.
#pragma once

#include <array>

namespace archive {

inline constexpr const char* kPointIdField = "POINTID";
inline constexpr const char* kTimeField = "TIME";
inline constexpr const char* kValueField = "VAL";
inline constexpr const char* kStatusField = "STS";
inline constexpr unsigned kPointIdWidth = 22;
inline constexpr unsigned kTimeWidth = 14;
inline constexpr unsigned kValueWidth = 12;
inline constexpr unsigned kValueDecimals = 4;
inline constexpr unsigned kStatusWidth = 11;
inline constexpr unsigned kFieldCount = 4;

// A VAL from here on is a stop record; the archive writer writes kStopMarker.
inline constexpr double kStopThreshold = 6000000.0;
inline constexpr double kStopMarker = 6666666.0;
inline constexpr long kStatusUndefined = 17;

struct TagLayout {
    const char* pszName;
    const char* pszExpression;
};

// In index order: the first tag is the default one, by point and then time.
inline constexpr std::array<TagLayout, 3> kTags{{
    {"PTIDTIME", "POINTID+TIME"},
    {"TIMEPTID", "TIME+POINTID"},
    {"TIME", "TIME"},
}};

// Deleted records stay out of every tag.
inline constexpr const char* kTagFilter = ".NOT. DELETED()";

}  // namespace archive
