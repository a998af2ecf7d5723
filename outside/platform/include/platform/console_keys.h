// Console key polling with Windows key codes.
//
// On a terminal, standard input is switched to non-canonical mode without echo (signals kept) on
// first use and restored at exit and on fatal signals. Function keys come as two codes on Windows
// (0 or 0xE0, then the scan code); here such a key is one code: second code * 256 (F1 = 59 * 256,
// Ctrl-F1 = 94 * 256). A lone Esc is 27. When standard input is not a terminal, its bytes are the
// keys and end of input means no more keys.
#pragma once

namespace plat {

constexpr int kKeyEscape = 27;

// True when a key can be read without waiting.
bool KbHit();

// The next key; waits for one. Returns -1 when standard input has ended.
int GetKey();

// Waits for any key; returns at end of input as well.
void WaitAnyKey();

// True once standard input has reported end of input.
bool InputEnded();

}  // namespace plat
