// In-place trimming of zero-terminated text.
#pragma once

// Removes trailing blanks, tabs, carriage returns and line feeds. Null is ignored.
void KrTrimRight(char* psz);
// Removes leading blanks, tabs, carriage returns and line feeds by moving the rest forward.
void KrTrimLeft(char* psz);
