// Console key polling with Windows key codes.
//
// On a terminal, standard input is switched to non-canonical mode without echo (signals kept) on
// first use and restored at exit and on SIGINT, SIGTERM, SIGHUP and SIGQUIT (only where the
// program left the default action; the signal then goes on to end the program). Function keys
// come as two codes on Windows (0 or 0xE0, then the scan code); here such a key is one code:
// second code * 256 (F1..F10 = 59..68 * 256, Ctrl-F1..Ctrl-F10 = 94..103 * 256). A lone Esc (no
// further byte within 30 ms) is 27; Enter is 13; other escape sequences (arrows, Shift-F1, ...)
// are dropped. When standard input is not a terminal, its bytes are the keys as they stand (no
// sequence decoding) and end of input means no more keys. One thread at a time reads keys; the
// calls are serialised.
#pragma once

namespace plat {

constexpr int kKeyEscape = 27;

// True when a key can be read without waiting.
bool KbHit();

// The next key; waits for one. Returns -1 when standard input has ended.
int GetKey();

// Waits for any key and takes it, so that it does not reach the shell after the program;
// returns at end of input as well. Every key ends the wait, arrows and other keys without a code
// included.
void WaitAnyKey();

// True once standard input has reported end of input.
bool InputEnded();

// Puts the terminal back as it was before the first key call (the next key call switches it
// again). Async-signal-safe and harmless when nothing was changed. exit() and the default signal
// actions restore by themselves; a program that leaves from its own signal handler with _exit
// calls this first.
void RestoreConsole();

}  // namespace plat
