// The key mode of the terminal on standard input: non-canonical, no echo, signals kept.
#pragma once

namespace plat {

// Switches standard input to key mode when it is a terminal and not yet switched; the first
// call arranges the restore at exit and on fatal signals. False when standard input is not a
// terminal.
bool EnterKeyMode();

// Puts the saved terminal settings back. Async-signal-safe; does nothing when key mode is off
// or in a child process that inherited the state.
void LeaveKeyMode();

}  // namespace plat
