// Diagnostic hex dump of memory that may be partly inaccessible.
#pragma once

#include "kr/KrString.h"

// "<n> Bytes: " followed by each byte as two lower-case hex digits and a blank ("*" instead of
// the blank for a byte that cannot be written, "?? " for one that cannot be read), one more blank
// after every fourth byte and a line feed after every sixteenth; a last partial line also ends
// with a line feed. Reading the dumped memory never faults.
KrString KrHexDump(const void* pvBytes, int nCount);
