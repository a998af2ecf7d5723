// Starting Tabulon without waiting for it: in a terminal window of its own when the desktop has
// one, else detached with its output in a log file. Always with an argument vector, never a
// shell, so the file text reaches Tabulon as one argument exactly as typed.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "TabulonGuiValues.h"

// Environment variable naming the terminal program (a path, or a name searched in PATH).
inline constexpr const char* kTerminalVariable = "TABULONGUI_TERMINAL";

// The terminal to start Tabulon in: the program named by TABULONGUI_TERMINAL when it is set and
// not empty, else x-terminal-emulator when a display (DISPLAY or WAYLAND_DISPLAY) is there.
// "" when there is none or the program cannot be found.
std::string FindTerminal();

struct TabulonStart {
    bool bInTerminal = false;
    std::string strProgram;         // the program started: the terminal or Tabulon itself
    std::vector<std::string> args;  // its arguments
    std::string strLogFile;         // detached: the file that receives Tabulon's output
};

// What starts Tabulon (strTabulon, a full path) with the values: "<terminal> -e <Tabulon>
// <args>" when strTerminal is not empty (every Debian terminal takes the words after -e as the
// command and its arguments), else Tabulon itself. The log file is chosen by StartTabulon.
TabulonStart PlanTabulonStart(const std::string& strTabulon, const CTabulonGuiValues& values,
                              const std::string& strTerminal);

// The program and its arguments as one line a shell would read back into the same words: an
// argument with characters other than letters, digits and "_./:=@%+,-" is put in single quotes.
std::string CommandLineText(const TabulonStart& start);

struct StartResult {
    std::optional<int64_t> pid;  // the started process, nothing when it could not be started
    std::string strError;        // why it could not be started
};

// Starts the planned program in a session of its own and returns at once; the process is not a
// child of this one, so nothing has to reap it. Detached, Tabulon reads from /dev/null and
// writes standard output and error to a new log file "Tabulon-XXXXXX.log" in the temporary
// folder ($TMPDIR, else /tmp), whose path is stored in start.strLogFile.
StartResult StartTabulon(TabulonStart& start);
