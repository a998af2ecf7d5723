// A private world for each test program: settings, temporary files and terminal choice never
// reach the user's own.
#pragma once

#include <filesystem>

// The folder of this test program's files (settings, logs, fixtures); removed at exit.
const std::filesystem::path& TestFolder();

// Points XDG_CONFIG_HOME, the settings path, TMPDIR and XDG_RUNTIME_DIR into TestFolder() and
// removes DISPLAY, WAYLAND_DISPLAY and TABULONGUI_TERMINAL, so that Tabulon starts detached. Called
// by main before the application object exists.
void UsePrivateEnvironment();

// A fresh, empty folder under TestFolder().
std::filesystem::path FreshFolder(const char* pszName);
