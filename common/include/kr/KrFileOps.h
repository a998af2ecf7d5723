// Creating directories and deleting files by pattern.
#pragma once

// Creates the directory, with bWithParents also every missing directory above it. True when the
// directory exists afterwards (also when it existed before).
bool KrCreateDirectory(const char* pszPath, bool bWithParents);

// Deletes the files in the pattern's directory whose names match the pattern's last component
// (CheckAsteriskWildCard rules, for example "/data/*.dbf"); with bRecursive also those in the
// directories below, without following symbolic links to directories. Directories themselves are
// never deleted. True when every matching file was deleted (no match is no failure).
bool KrDeleteFiles(const char* pszPattern, bool bRecursive);
