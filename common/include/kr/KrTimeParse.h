// Reading a time from text by a letter pattern such as "YYYY-MM-DD hh:mm:ss".
#pragma once

#include <cstdint>

// Reads the fields of pszText in the order of the pattern letters Y, M, D, h, m, s and t. The
// separators between fields are skipped by position (one text character per pattern character),
// not compared; a field ends at the first non-digit, and when the next pattern character is a
// letter too ("YYYYMMDDhhmmss") after as many digits as its run has letters. A text that ends
// early succeeds with the fields not reached left 0. YY below 90 means 20YY, otherwise 19YY; t is
// taken as milliseconds as written. Span mode reads a duration: Y and M are refused and D may
// have any number of digits. The seven outputs are set to 0 first; values are not range checked.
// Returns false for an empty text, a field without digits or a run of the wrong length.
bool KrParseFormatedString(const char* pszPattern, const char* pszText, int32_t& lYear,
                           int32_t& lMonth, int32_t& lDay, int32_t& lHour, int32_t& lMinute,
                           int32_t& lSecond, int32_t& lMillisecond, bool bSpan = false);
