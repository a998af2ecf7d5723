// The files a command line's pattern names, in this directory and, on request, below it.
#pragma once

#include <string>
#include <vector>

// Attributes of a directory entry as the selection sees them.
inline constexpr unsigned kFileAttributeDirectory = 0x10;
inline constexpr unsigned kFileAttributeNormal = 0x80;

// Appends to vecList the paths (the pattern's directory part + name) of the entries of the
// pattern's directory whose names match the pattern's last component by the shell's rules
// (fnmatch: "*", "?", "[...]", case-sensitive), that have one of ulRequired (any entry when 0)
// and none of ulExcluded, and whose names do not begin with ".". Names come in byte order, with
// bUpperCase upper-cased. With bRecursive the same is done in every directory below, depth
// first, each directory before its subdirectories; symbolic links to directories are not
// followed.
void CollectFiles(const char* pszPattern, std::vector<std::string>& vecList, unsigned ulRequired,
                  unsigned ulExcluded, bool bRecursive, bool bUpperCase);
