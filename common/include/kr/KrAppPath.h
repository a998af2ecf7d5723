// Name and directory of the running program.
#pragma once

#include "kr/KrString.h"

// Size of the buffers the two buffer functions fill, terminating zero included.
inline constexpr int KR_MAX_PATH = 260;

// File name and extension of the running program, no directory. pszBuffer holds KR_MAX_PATH
// bytes; the result is "" when the program's path cannot be read. Returns pszBuffer.
char* KrGetAppFilename(char* pszBuffer);
KrString KrGetAppFilenameEx();

// Directory of the running program, ending with "/". pszBuffer holds KR_MAX_PATH bytes; a
// directory that does not fit gives "". Returns pszBuffer.
char* KrGetAppDir(char* pszBuffer);
KrString KrGetAppDirEx();
