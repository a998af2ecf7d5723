// The history's place in the user's settings: section "MRU", values "File0" to "File9" of the
// program "TabulonGui" under the key "Quillon/Tessera/Tabulon" (on Linux the file
// $XDG_CONFIG_HOME/Quillon/Tessera/Tabulon/TabulonGui.conf). No other program reads it.
#pragma once

#include "ConvertHistory.h"

inline constexpr const char* kSettingsKey = "Quillon/Tessera/Tabulon";
inline constexpr const char* kSettingsProgram = "TabulonGui";

// The ten stored entries, empty ones included (a value never written reads as "").
ConvertHistory LoadHistory();

// Stores the first ten entries; returns false when the settings could not be written.
bool SaveHistory(const ConvertHistory& history);
