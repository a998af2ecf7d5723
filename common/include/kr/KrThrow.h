// Raising the library's errors.
#pragma once

#include "kr/KrFixString.h"

// The type of every error the library raises.
using KrError = KrFixString<255>;

// Logs the text to the debug output (and flushes it), rings the bell, reports the memory state
// to the debug output and standard output, shows the text in an error box titled with the
// program path and throws it as a KrFixString<255> (cut to 255 bytes).
[[noreturn]] void KrThrow(const char* pszText);
