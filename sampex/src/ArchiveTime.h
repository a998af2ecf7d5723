// Time stamps of archive tables ("YYYYMMDDhhmmss") as PC time: seconds since 1970-01-01 in the
// archive's own clock, without a time-zone shift.
#pragma once

#include <cstdint>

inline constexpr uint32_t kNoPcTime = 0xFFFFFFFF;

// kNoPcTime when the text does not parse by the pattern "YYYYMMDDhhmmss". Fields out of their
// range are carried by the date arithmetic (a 13th month is January of the next year).
uint32_t ArchiveTimeToPcTime(const char* pszText);
