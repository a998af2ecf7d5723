// Matching text against a pattern with "*".
#pragma once

// True when pszText matches pszPattern as a whole. "*" stands for any sequence of characters
// (also none); every other character matches itself, with the letters a-z and A-Z compared
// without regard to case. Null counts as "".
bool CheckAsteriskWildCard(const char* pszText, const char* pszPattern);
