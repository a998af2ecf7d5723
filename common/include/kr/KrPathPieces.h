// Pieces of a path. Only the last path component counts for extensions, so dots in directory
// names are ignored, and a leading dot (a hidden file such as ".profile") starts no extension.
// With several dots the extension starts at the last dot and the large extension at the first:
// for "dir/a.dbf.xml" the extension is ".xml", the large extension ".dbf.xml".
#pragma once

#include "kr/KrString.h"

// Directory part with its final "/" ("dir/" for "dir/a.txt"); "" when the path has none.
KrString KrGetFileDirWithDrive(const char* pszPath);
// Extension with its dot (".xml" for "a.dbf.xml"); "" when there is none.
KrString KrGetFileExt(const char* pszPath);
// File name without directory and without the extension ("a.dbf" for "dir/a.dbf.xml").
KrString KrGetFilenameWithoutExt(const char* pszPath);
// File name without directory and without any extension ("a" for "dir/a.dbf.xml").
KrString KrGetFilenameWithoutLargeExt(const char* pszPath);
